#include "ui/windows/dir_list_box.h"

#include <QAbstractListModel>
#include <QKeyEvent>
#include <QStyledItemDelegate>

#include "engine/dos_text.h"
#include "engine/path_helpers.h"
#include "engine/visible_text.h"
#include "platform/dos_platform.h"
#include "ui/windows/pictures.h"
#include "ui/windows/twips.h"

namespace win {

class DirListModel : public QAbstractListModel {
public:
    explicit DirListModel(DirListBox& box) : QAbstractListModel(&box), box_(box) {}

    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : box_.chainCount() + box_.listCount();
    }

    QVariant data(const QModelIndex& index, int role) const override {
        const int row = index.row();
        const int chain = box_.chainCount();
        const bool inChain = row < chain;
        const QString& full = inChain ? box_.chain_.at(row) : box_.subdirs_.at(row - chain);
        switch (role) {
        case Qt::DisplayRole:
            if (inChain && row == 0)
                return full.left(2).toLower() + u'\\';
            return Text_Visible(full.mid(Dos_LastSeparator(full) + 1));
        case Qt::DecorationRole:
            return inChain ? box_.openFolder_ : box_.closedFolder_;
        case Qt::UserRole:  // indentation level
            return inChain ? row : chain;
        default:
            return {};
        }
    }

    void reset(const std::function<void()>& change) {
        beginResetModel();
        change();
        endResetModel();
    }

private:
    DirListBox& box_;
};

namespace {

// Indents each entry by its level in the tree, as a directory tree does. A row is as
// high as a list box's row, one line of text: the picture does not make it higher.
class IndentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem o(option);
        o.rect.setLeft(o.rect.left() + indent(option) * index.data(Qt::UserRole).toInt());
        QStyledItemDelegate::paint(painter, o, index);
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.rwidth() += indent(option) * index.data(Qt::UserRole).toInt();
        textOnly_ = true;
        s.setHeight(QStyledItemDelegate::sizeHint(option, index).height());
        textOnly_ = false;
        return s;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (textOnly_) {
            option->features &= ~QStyleOptionViewItem::HasDecoration;
            option->icon = QIcon();
            option->decorationSize = QSize(0, 0);
        }
    }

private:
    static int indent(const QStyleOptionViewItem& option) { return option.fontMetrics.height() / 2; }
    mutable bool textOnly_ = false;  // while measuring the row's height
};

// The path as spelled on disk (components are found ignoring case), on the same drive.
QString diskSpelling(const QString& fullDosPath) {
    const auto host = dos::toHost(Dos_FromText(fullDosPath));
    const auto base = dos::driveHost(static_cast<char>(fullDosPath.at(0).unicode()));
    if (!host || !base)
        return fullDosPath;
    const std::filesystem::path rel = host->lexically_relative(*base);
    QString out = fullDosPath.left(2) + u'\\';
    bool first = true;
    for (const auto& part : rel) {
        const QString name = Dos_ToText(part.string());
        if (name.isEmpty() || name == u".")
            continue;
        if (name == u"..")
            return fullDosPath;
        if (!first)
            out += u'\\';
        out += name;
        first = false;
    }
    return out;
}

}  // namespace

DirListBox::DirListBox(QWidget* parent) : QListView(parent), model_(new DirListModel(*this)) {
    // The folder pictures are 16 pixels at 96 dpi, scaled with the screen.
    const int side = qRound(16 * logicalDpi(this) / 96.0);
    setIconSize(QSize(side, side));
    openFolder_ = QIcon(drawPicture(Picture::FolderOpen, side));
    closedFolder_ = QIcon(drawPicture(Picture::FolderClosed, side));
    setModel(model_);
    setItemDelegate(new IndentDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        setPath(list(index.row() - chainCount()));
    });
}

bool DirListBox::setPath(const QString& dosPath) {
    const QString before = path_;
    if (!load(dosPath))
        return false;
    if (path_ != before)
        emit changed();
    return true;
}

void DirListBox::refresh() {
    if (!path_.isEmpty())
        load(path_);
}

bool DirListBox::load(const QString& dosPath) {
    QString text = dosPath;
    if (text.size() == 2 && text.at(1) == u':' && text.at(0).isLetter())
        text = Dos_ToText(dos::currentDir(static_cast<char>(text.at(0).toUpper().unicode())));
    const auto full = dos::fullPath(Dos_FromText(text));
    if (!full)
        return false;
    const QString fullText = Dos_ToText(*full);
    const auto entries = dos::listDir(*full);
    if (!entries)
        return false;
    const QString resolved = diskSpelling(fullText);

    QStringList chain;
    const QString root = resolved.left(3);
    chain.append(root);
    // Each separator past the root ends one directory of the chain; a CP932 trail byte
    // 0x5C is none.
    for (const qsizetype i : Dos_Separators(resolved)) {
        if (i > 2)
            chain.append(resolved.left(i));
    }
    if (Dos_LastSeparator(resolved) != resolved.size() - 1)
        chain.append(resolved);
    const QString prefix = Path_WithSeparator(resolved);
    QStringList subdirs;
    subdirs.reserve(int(entries->size()));
    for (const dos::DirEntry& e : *entries) {
        if (e.isDir && !e.hidden)
            subdirs.append(prefix + Dos_ToText(e.name));
    }
    model_->reset([&] {
        path_ = resolved;
        chain_ = std::move(chain);
        subdirs_ = std::move(subdirs);
    });
    setListIndex(-1);
    return true;
}

QString DirListBox::list(int index) const {
    if (index < 0) {
        const int row = rowOf(index);
        return row >= 0 ? chain_.at(row) : QString();
    }
    return index < listCount() ? subdirs_.at(index) : QString();
}

int DirListBox::listIndex() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() - chainCount() : -1;
}

void DirListBox::setListIndex(int index) {
    const int row = rowOf(index);
    if (row < 0 || row >= model_->rowCount({}))
        return;
    const QModelIndex target = model_->index(row);
    setCurrentIndex(target);
    scrollTo(target);
}

void DirListBox::keyPressEvent(QKeyEvent* event) {
    if (dispatchKeyPress(keyHandler_, event))
        return;
    const int code = keyAscii(event);
    if (code == 13 || code == 8)
        return;  // not taken by a handler: the list itself does nothing with them
    QListView::keyPressEvent(event);
}

}  // namespace win
