#pragma once
// The options dialog: where the database lives, a file or a PostgreSQL server, and whether texts
// keep the case they were typed in. OK writes the choices to settings.ini (SaveOptions); the
// location takes effect at the next start, the case at once for every text read or written from
// then on. A file that does not exist yet is made at OK, with the tables of tables.ini, so that
// the next start finds it.
#include "controls/form.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace tarvo {

class TfrmOptions : public QDialog, public FormBase {
    Q_OBJECT
public:
    explicit TfrmOptions(QWidget *parent = nullptr);

    void FormShow();
    void rbAppFolderClick();
    void rbDBFilenameClick();
    void bOpenFileClick();
    // Says what is at the chosen location, through the interaction layer.
    void bTestConnectionClick();
    void bOKClick();
    void bCancelClick();
    // Removes or writes [Options] server, writes KeepTypedCase when it changed and applies it, then
    // shows the restart message. Raises FileError "Unable to write to ..." when settings.ini
    // cannot be written (nothing applied, no message then).
    void SaveOptions();

    QGroupBox *GroupBox1;
    QRadioButton *rbAppFolder;
    QRadioButton *rbDBFilename;
    QLineEdit *edFileName;
    QToolButton *bOpenFile;
    QLabel *Label1;
    QCheckBox *chKeepTypedCase;
    QPushButton *bTestConnection;
    QPushButton *bOK;
    QPushButton *bCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setFileNameEnabled(bool enabled);
    QString chosenLocation() const; // the project folder's sqlite.db for the first choice
    // The new database file when OK names one that is not there yet; returns its path, or empty
    // text when nothing was made.
    QString makeNewDatabaseFile();
    template <class W> W *component(W *widget, const char *name);
};

} // namespace tarvo
