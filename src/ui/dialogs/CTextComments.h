#pragma once

#include <QDialog>
#include <QStringList>

class QTreeWidget;

// "Text Comments": the camera's comments as rows of label and value. Double-clicking a row edits
// it in "Text Comment"; a label another row has already (letter case counts) is refused with
// "That label already exists" and the comment dialog opens again with what was entered. OK
// collects every row back into `labels` and `values`.
//
// Threading: user-interface thread only.
class CTextComments : public QDialog {
    Q_OBJECT
public:
    static constexpr int kListId = 1014;

    explicit CTextComments(QWidget* parent = nullptr);

    QStringList values;
    QStringList labels;
    QTreeWidget* list() const { return list_; }

    void OnListDoubleClick();
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInitDialog();
    bool LabelTakenByAnotherRow(const QString& label, int row) const;

    QTreeWidget* list_;
    bool initialised_ = false;
};
