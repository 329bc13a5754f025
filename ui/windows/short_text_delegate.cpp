#include "ui/windows/short_text_delegate.h"

#include "engine/visible_text.h"

namespace win {

void ShortTextDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    // Cut first: showing an entry's bytes and controls costs a pass over what is shown.
    const bool cut = option->text.size() > kShownCharacters;
    option->text = Text_Visible(option->text.left(kShownCharacters));
    if (cut)
        option->text += QChar(0x2026);
}

}  // namespace win
