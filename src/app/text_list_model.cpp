/*
 * Stores a combo's entries as one vector of rows, each holding a text plus a map of other roles
 * that is created only when the row first gets such a role. The display and edit roles both read
 * and write that one text. setData and setItemData route every role through setRole, which reports
 * whether anything changed, so dataChanged fires only on real changes. Row insertion and removal
 * follow the model's begin/end protocol; insertTexts adds many rows with one notification, and
 * insertComboTexts uses it when a combo shows this model's single column at the top level.
 */
#include "app/text_list_model.h"

#include <QComboBox>

#include <algorithm>

namespace app {

int TextListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: only the invalid root has rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TextListModel::data(const QModelIndex &index, int role) const
{
    // Any other column, or a row past the end, gives an invalid QVariant.
    if (!index.isValid() || index.column() != 0 || size_t(index.row()) >= m_rows.size())
        return {};
    const Row &r = m_rows[size_t(index.row())];
    // As a combo's own items: the edit text is the shown text.
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return r.text;
    // Rows without a map have no other roles and answer without a lookup.
    if (r.more) {
        auto it = r.more->constFind(role);
        if (it != r.more->constEnd())
            return *it;
    }
    return {};
}

bool TextListModel::setRole(Row &r, int role, const QVariant &value)
{
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        const QString text = value.toString();
        // An equal text counts as unchanged only when the stored one is non-null, so a new row's
        // null text set to an empty string still reports a change.
        if (text == r.text && !r.text.isNull())
            return false;
        r.text = text;
        return true;
    }
    // Removing an absent role, or any role from a row without a map, reports no change; the map
    // stays even once it is emptied.
    if (!value.isValid()) {
        // An empty value takes the role away.
        return r.more && r.more->remove(role) > 0;
    }
    if (!r.more)
        r.more = std::make_unique<QMap<int, QVariant>>();
    auto it = r.more->find(role);
    if (it != r.more->end() && *it == value)
        return false;
    r.more->insert(role, value);
    return true;
}

bool TextListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != 0 || size_t(index.row()) >= m_rows.size())
        return false;
    if (setRole(m_rows[size_t(index.row())], role, value)) {
        // Display and edit are one value, so a change to either is announced for both.
        const QList<int> roles = role == Qt::DisplayRole || role == Qt::EditRole
                                     ? QList<int>{Qt::DisplayRole, Qt::EditRole}
                                     : QList<int>{role};
        emit dataChanged(index, index, roles);
    }
    // This returns true even when the value equalled the stored one; only the signal is skipped.
    return true;
}

QMap<int, QVariant> TextListModel::itemData(const QModelIndex &index) const
{
    QMap<int, QVariant> out;
    if (!index.isValid() || index.column() != 0 || size_t(index.row()) >= m_rows.size())
        return out;
    const Row &r = m_rows[size_t(index.row())];
    if (r.more)
        out = *r.more;
    // The map never holds display or edit, because setRole keeps those in the text, so the text is
    // added here.
    out.insert(Qt::DisplayRole, r.text);
    return out;
}

bool TextListModel::setItemData(const QModelIndex &index, const QMap<int, QVariant> &roles)
{
    if (!index.isValid() || index.column() != 0 || size_t(index.row()) >= m_rows.size())
        return false;
    Row &r = m_rows[size_t(index.row())];
    QList<int> changed;
    // Each role is applied on its own, and one dataChanged lists only the roles that changed.
    for (auto it = roles.constBegin(); it != roles.constEnd(); ++it) {
        if (setRole(r, it.key(), it.value()))
            changed.append(it.key());
    }
    if (!changed.isEmpty())
        emit dataChanged(index, index, changed);
    return true;
}

Qt::ItemFlags TextListModel::flags(const QModelIndex &index) const
{
    // The root accepts drops, so items can be dropped between rows.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled
           | Qt::ItemIsDropEnabled | Qt::ItemNeverHasChildren;
}

bool TextListModel::insertRows(int row, int count, const QModelIndex &parent)
{
    // row may equal the size, which appends; a parented, negative or empty request adds nothing.
    if (parent.isValid() || row < 0 || size_t(row) > m_rows.size() || count <= 0)
        return false;
    beginInsertRows(QModelIndex(), row, row + count - 1);
    // New rows start with a null text and no map.
    std::vector<Row> added(static_cast<size_t>(count));
    m_rows.insert(m_rows.begin() + row, std::make_move_iterator(added.begin()),
                  std::make_move_iterator(added.end()));
    endInsertRows();
    return true;
}

bool TextListModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // The range must lie wholly inside the list.
    if (parent.isValid() || row < 0 || count <= 0 || size_t(row) + size_t(count) > m_rows.size())
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    m_rows.erase(m_rows.begin() + row, m_rows.begin() + row + count);
    endRemoveRows();
    return true;
}

void TextListModel::insertTexts(int row, const QStringList &texts)
{
    if (texts.isEmpty())
        return;
    // Example: -3 becomes 0, and 1000 in a 10-row list becomes 10, which appends.
    row = std::clamp(row, 0, int(m_rows.size()));
    beginInsertRows(QModelIndex(), row, row + int(texts.size()) - 1);
    if (size_t(row) == m_rows.size()) {
        const size_t need = m_rows.size() + size_t(texts.size());
        // Growth at least doubles the capacity, so repeated small appends stay cheap, while a
        // first large list reserves exactly its size (5000 texts into an empty list reserve 5000).
        if (need > m_rows.capacity())
            m_rows.reserve(std::max(need, m_rows.capacity() * 2));
        for (const QString &text : texts)
            m_rows.push_back(Row{text, nullptr});
        endInsertRows();
        return;
    }
    // A middle insert builds the rows first and moves them in with one vector insert, so the tail
    // shifts only once.
    std::vector<Row> added(size_t(texts.size()));
    for (qsizetype i = 0; i < texts.size(); ++i)
        added[size_t(i)].text = texts[i];
    m_rows.insert(m_rows.begin() + row, std::make_move_iterator(added.begin()),
                  std::make_move_iterator(added.end()));
    endInsertRows();
}

void insertComboTexts(QComboBox *combo, int index, const QStringList &texts)
{
    // The single-step path applies only when the combo shows column 0 of a TextListModel at the
    // top level; in any other case the combo's own insertItems runs.
    if (auto *model = qobject_cast<TextListModel *>(combo->model()); model && combo->modelColumn() == 0
                                                                        && !combo->rootModelIndex().isValid()) {
        // As QComboBox::insertItems: an index past the end appends.
        model->insertTexts(index < 0 ? 0 : std::min(index, combo->count()), texts);
        return;
    }
    combo->insertItems(index, texts);
}

} // namespace app
