#include "ui/windows/short_text_delegate.h"

namespace win {

void ShortTextDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->text.size() > kShownCharacters)
        option->text = option->text.left(kShownCharacters) + QChar(0x2026);
}

}  // namespace win
