// Item delegate of the list boxes: shows at most a screenful of an entry's characters.
// An entry keeps its whole text; only its display is cut, so a list file with absurdly
// long lines cannot stall the window measuring and painting megabytes of text.
#pragma once

#include <QStyledItemDelegate>

namespace win {

class ShortTextDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int kShownCharacters = 1024;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

}  // namespace win
