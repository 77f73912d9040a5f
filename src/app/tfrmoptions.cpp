/*
 * The Options dialog. It chooses where the database lives (the project folder's sqlite.db, or a
 * named file or server) and whether texts keep their typed case. FormShow reloads the controls
 * from settings.ini on every showing. Test connection probes the chosen location and stores
 * nothing. OK first creates a newly named database file with its tables, then stores the choices,
 * and removes that new file again if storing fails. Every button and radio handler runs inside
 * guarded.
 */
#include "app/tfrmoptions.h"

#include "app/artwork.h"
#include "app/databaseprobe.h"
#include "app/settings.h"
#include "app/settingsfile.h"
#include "app/windowdesign.h"
#include "platform/errorhandler.h"
#include "platform/errors.h"
#include "platform/interaction.h"
#include "platform/projectfolder.h"
#include "platform/waitcursor.h"
#include "schema/createtables.h"
#include "schema/engineregistry.h"
#include "schema/sqlconnection.h"
#include "schema/valueconventions.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace tarvo {

namespace {
// These are the same section and key that ReadDatabaseFileName reads.
const QString kOptions = QStringLiteral("Options");
const QString kServer = QStringLiteral("server");

QList<TableDefinition> projectTables()
{
    return ReadTableDefinitions(projectFolder() + QStringLiteral("tables.ini"));
}
} // namespace

// Names the widget and registers it among the form's components, where lookups by object name can
// find it.
template <class W> W *TfrmOptions::component(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    addComponent(widget);
    return widget;
}

TfrmOptions::TfrmOptions(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint),
      FormBase(this)
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Options"));
    setFont(designFont());
    setFixedSize(377, 242);

    // All positions are fixed pixels inside the fixed-size dialog.
    GroupBox1 = component(new QGroupBox(QStringLiteral("Database"), this), "GroupBox1");
    GroupBox1->setGeometry(8, 8, 361, 169);
    rbAppFolder = component(
        new QRadioButton(QStringLiteral("Save the database file in the folder with the application."), GroupBox1),
        "rbAppFolder");
    rbAppFolder->setGeometry(12, 22, 340, 18);
    rbDBFilename = component(new QRadioButton(QStringLiteral("Specify the filename of the database."), GroupBox1),
                             "rbDBFilename");
    rbDBFilename->setGeometry(12, 46, 340, 18);
    edFileName = component(new QLineEdit(GroupBox1), "edFileName");
    edFileName->setGeometry(30, 70, 293, 22);
    bOpenFile = component(new QToolButton(GroupBox1), "bOpenFile");
    bOpenFile->setGeometry(326, 69, 24, 24);
    bOpenFile->setAutoRaise(true);
    bOpenFile->setIcon(folderIcon());
    // The example path is kept on one line: a wrap inside it would read as a different path.
    Label1 = component(new QLabel(QStringLiteral("You can also use a network folder<br>"
                                                 "(e.g. \\\\PCNAME\\Folder\\sqlite.db)<br>"
                                                 "or a PostgreSQL server (e.g. postgresql://user@host/shop)"),
                                  GroupBox1),
                       "Label1");
    // Rich text makes the <br> tags break lines, and the backslashes of the example path show as
    // typed.
    Label1->setTextFormat(Qt::RichText);
    Label1->setGeometry(12, 100, 337, 56);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setStyleSheet(QStringLiteral("color: grey"));
    chKeepTypedCase = component(new QCheckBox(QStringLiteral("Store and show texts exactly as typed"), this),
                                "chKeepTypedCase");
    chKeepTypedCase->setGeometry(14, 183, 355, 18);
    bTestConnection = component(new QPushButton(QStringLiteral("Test connection"), this), "bTestConnection");
    bTestConnection->setGeometry(8, 209, 105, 25);
    bOK = component(new QPushButton(QStringLiteral("OK"), this), "bOK");
    bOK->setGeometry(213, 209, 75, 25);
    bOK->setDefault(true);
    bCancel = component(new QPushButton(QStringLiteral("Cancel"), this), "bCancel");
    bCancel->setGeometry(294, 209, 75, 25);

    // toggled covers the mouse, the keyboard and FormShow's own checking alike.
    connect(rbAppFolder, &QRadioButton::toggled, this, [this](bool on) {
        // Switching also fires toggled(false) on the button turned off, which must do nothing.
        if (on)
            guarded([this] { rbAppFolderClick(); });
    });
    connect(rbDBFilename, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            guarded([this] { rbDBFilenameClick(); });
    });
    connect(bOpenFile, &QToolButton::clicked, this, [this] { guarded([this] { bOpenFileClick(); }); });
    connect(bTestConnection, &QPushButton::clicked, this, [this] { guarded([this] { bTestConnectionClick(); }); });
    connect(bOK, &QPushButton::clicked, this, [this] { guarded([this] { bOKClick(); }); });
    connect(bCancel, &QPushButton::clicked, this, [this] { guarded([this] { bCancelClick(); }); });
}

void TfrmOptions::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The dialog is centred on every showing, because it can be opened many times.
    centreOnScreen(this);
    guarded([this] { FormShow(); });
}

void TfrmOptions::FormShow()
{
    // Disabling comes first, because setChecked on a button that is already checked emits no
    // toggled, so the radio handlers alone would leave the edit as it was.
    setFileNameEnabled(false);
    const QString stored = ReadDatabaseFileName();
    if (!stored.isEmpty()) {
        setFileNameEnabled(true);
        rbDBFilename->setChecked(true);
        // The stored text can be a server connection text as well as a file path.
        edFileName->setText(stored);
    } else {
        rbAppFolder->setChecked(true);
    }
    chKeepTypedCase->setChecked(ReadKeepTypedCase());
}

void TfrmOptions::setFileNameEnabled(bool enabled)
{
    edFileName->setEnabled(enabled);
    bOpenFile->setEnabled(enabled);
}

void TfrmOptions::rbAppFolderClick()
{
    setFileNameEnabled(false);
}

void TfrmOptions::rbDBFilenameClick()
{
    setFileNameEnabled(true);
}

// A new name is as welcome as an existing file: OK makes the new database.
void TfrmOptions::bOpenFileClick()
{
    // A server connection text is not offered to the file dialog as a starting path.
    const QString current = isFileLocation(edFileName->text()) ? edFileName->text() : QString();
    const QString chosen = interaction().openOrNewFileName(
        this, current, QStringLiteral("Database files (*.db *.sqlite *.sqlite3);;All files (*)"), QStringLiteral("db"));
    // An empty result means the user cancelled, and a chosen folder is ignored. The edit always
    // gets an absolute path with native separators.
    if (!chosen.isEmpty() && !QFileInfo(chosen).isDir())
        edFileName->setText(QDir::toNativeSeparators(QFileInfo(chosen).absoluteFilePath()));
}

QString TfrmOptions::chosenLocation() const
{
    // With the application-folder choice, any text left in the edit is ignored.
    return rbDBFilename->isChecked() ? edFileName->text() : projectFolder() + QStringLiteral("sqlite.db");
}

void TfrmOptions::bTestConnectionClick()
{
    const QString location = chosenLocation();
    // This is empty only when "Specify the filename" is checked and the edit is blank.
    if (location.isEmpty()) {
        interaction().showMessage(this, {QStringLiteral("Enter a database file or a server address first."),
                                         QStringLiteral("Test connection"), MessageIcon::Warning, MessageButtons::Ok});
        return;
    }
    const Message found = [&] {
        // The wait cursor lives only inside this lambda, so it is gone before the result box
        // appears.
        const WaitCursor busy; // an unreachable server takes up to its 10 s connect timeout
        return probeDatabase(location, projectTables());
    }();
    interaction().showMessage(this, found);
}

// Start-up takes a stored file that is not there for a lost one (a network share gone), so a new
// file must exist before it is stored. Only an absolute name in an existing folder is made: a
// relative one would land wherever the program happens to start.
QString TfrmOptions::makeNewDatabaseFile()
{
    const QString location = edFileName->text();
    const QFileInfo file(location);
    // Anything else gives an empty result and makes nothing. That covers the application-folder
    // choice, a blank edit, a server text, a file that already exists, a relative name, and a
    // missing folder.
    if (!rbDBFilename->isChecked() || location.isEmpty() || !isFileLocation(location) || file.exists()
        || file.isRelative() || !file.absoluteDir().exists())
        return QString();
    SqlConnection connection;
    connection.setDatabase(location);
    connection.open();
    try {
        connection.createSchema(projectTables());
    } catch (const Error &) {
        connection.close();
        QFile::remove(location);
        throw;
    }
    return location;
}

void TfrmOptions::bOKClick()
{
    // The file is made before the options are stored, so the location that start-up reads next
    // time already exists.
    const QString made = makeNewDatabaseFile();
    try {
        SaveOptions();
    } catch (const Error &) {
        if (!made.isEmpty()) // not stored: nobody would find it
            QFile::remove(made);
        throw;
    }
    // Reached only when both steps succeed, so after any error the dialog stays open for another
    // try.
    close();
}

void TfrmOptions::bCancelClick()
{
    close();
}

// The file is only touched when something in it changes.
void TfrmOptions::SaveOptions()
{
    SettingsFile settings(settingsFileName());
    bool changed = false;
    // Removing the key makes ReadDatabaseFileName read empty text, so start-up falls back to the
    // project folder's sqlite.db.
    if (rbAppFolder->isChecked()) {
        if (settings.value(kOptions, kServer)) {
            settings.remove(kOptions, kServer);
            changed = true;
        }
    } else if (rbDBFilename->isChecked() && !edFileName->text().isEmpty()) {
        // A blank edit stores nothing, and the previous location stays.
        settings.setValue(kOptions, kServer, edFileName->text());
        changed = true;
    }
    // StoreKeepTypedCase is called first, so it runs even when changed is already true.
    changed = StoreKeepTypedCase(settings, chKeepTypedCase->isChecked()) || changed;
    if (changed)
        settings.save();
    // Only after the save: a choice that was not stored is not applied either. Nothing stored
    // changes; the main window reads what it shows again.
    setKeepTypedCase(chKeepTypedCase->isChecked());
    // This message appears after every OK, whether or not anything was written.
    interaction().showMessage(this, {QStringLiteral("Restart the program to apply the settings"),
                                     QStringLiteral("Info"), MessageIcon::Information, MessageButtons::Ok});
}

} // namespace tarvo
