// The entries of a combo that may hold tens of thousands of names (the
// layer combo, the class combos): the texts in one array, any other data
// only for the few entries that have some.  It behaves as the combo's own
// item model does for everything the combo asks of it; a whole list goes
// in at once through insertComboTexts.
#pragma once

#include <QAbstractListModel>
#include <QMap>
#include <QStringList>

#include <memory>
#include <vector>

class QComboBox;

namespace app {

class TextListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QMap<int, QVariant> itemData(const QModelIndex &index) const override;
    bool setItemData(const QModelIndex &index, const QMap<int, QVariant> &roles) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

    // Rows of these texts from row on, in one step.
    void insertTexts(int row, const QStringList &texts);

private:
    struct Row {
        QString text;
        std::unique_ptr<QMap<int, QVariant>> more; // roles other than the text's
    };
    bool setRole(Row &r, int role, const QVariant &value);
    std::vector<Row> m_rows;
};

// Inserts texts into a combo at index: in one step when its entries are a
// TextListModel, else as QComboBox::insertItems does.
void insertComboTexts(QComboBox *combo, int index, const QStringList &texts);

} // namespace app
