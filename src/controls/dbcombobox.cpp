#include "controls/dbcombobox.h"

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QAccessible>

namespace tarvo {

namespace {

// What a screen reader says for the empty item, the box's "no value".
QString spokenTextOfNoValue()
{
    return QObject::tr("No value");
}

} // namespace

// The items of a lookup box are plain texts; this model takes a whole list in one insertion.
// It still supports the row insertion, removal and setData that QComboBox's own item calls use.
class LookupItemModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_texts.size()); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_texts.size())
            return {};
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return m_texts.at(index.row());
        if (role == Qt::AccessibleTextRole && m_texts.at(index.row()).isEmpty())
            return spokenTextOfNoValue();
        return {};
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        if (!index.isValid() || index.row() >= m_texts.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return false;
        m_texts[index.row()] = value.toString();
        emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
    }

    bool insertRows(int row, int count, const QModelIndex &parent = {}) override
    {
        if (parent.isValid() || count < 1 || row < 0 || row > m_texts.size())
            return false;
        beginInsertRows({}, row, row + count - 1);
        m_texts.insert(row, count, QString());
        endInsertRows();
        return true;
    }

    bool removeRows(int row, int count, const QModelIndex &parent = {}) override
    {
        if (parent.isValid() || count < 1 || row < 0 || row + count > m_texts.size())
            return false;
        beginRemoveRows({}, row, row + count - 1);
        m_texts.remove(row, count);
        endRemoveRows();
        return true;
    }

    void append(const QStringList &texts)
    {
        if (texts.isEmpty())
            return;
        const int first = int(m_texts.size());
        beginInsertRows({}, first, first + int(texts.size()) - 1);
        if (m_texts.isEmpty())
            m_texts = texts; // shared, not copied item by item
        else
            m_texts += texts;
        endInsertRows();
    }

private:
    QStringList m_texts;
};

TdbComboBox::TdbComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
    connect(this, &QComboBox::activated, this, [this] { m_unlistedId = -1; });
}

qint64 TdbComboBox::dbItemID() const
{
    const int index = currentIndex();
    if (index < 0)
        return m_unlistedId;
    return index < m_itemIds.size() ? m_itemIds.at(index) : -1;
}

void TdbComboBox::setDbItemID(qint64 id)
{
    const int index = int(m_itemIds.indexOf(id));
    if (index >= 0)
        setCurrentIndex(index);
}

void TdbComboBox::setStoredItemID(qint64 id)
{
    m_unlistedId = -1;
    const int index = int(m_itemIds.indexOf(id));
    setCurrentIndex(index);
    if (index < 0)
        m_unlistedId = id;
}

void TdbComboBox::showPopup()
{
    if (QAccessibleInterface *box = QAccessible::queryAccessibleInterface(this))
        view()->setAccessibleName(box->text(QAccessible::Name)); // its label's, when Qt reads that
    QComboBox::showPopup();
}

void TdbComboBox::AddRecord(qint64 id, const QString &s)
{
    AddRecords({id}, {s});
}

void TdbComboBox::AddRecords(const QList<qint64> &ids, const QStringList &texts)
{
    Q_ASSERT(ids.size() == texts.size());
    const qsizetype n = qMin(ids.size(), texts.size());
    m_itemIds.append(ids.first(n));
    if (!m_items) {
        // Installed at the first batch, not in the constructor: replacing the model costs a
        // form with many boxes noticeably at load time. Items added singly so far move along.
        m_items = new LookupItemModel(this);
        QStringList existing;
        for (int i = 0; i < count(); ++i)
            existing << itemText(i);
        const int current = currentIndex();
        m_items->append(existing);
        setModel(m_items);
        setCurrentIndex(current);
    }
    m_items->append(n == texts.size() ? texts : texts.first(n));
}

QStringList TdbComboBox::itemIdStrings() const
{
    QStringList texts;
    texts.reserve(m_itemIds.size());
    for (const qint64 id : m_itemIds)
        texts.append(QString::number(id));
    return texts;
}

bool TdbComboBox::hasItemID(qint64 id) const
{
    return m_itemIds.contains(id);
}

void TdbComboBox::Clear()
{
    clear();
    m_itemIds.clear();
    m_unlistedId = -1;
}

} // namespace tarvo
