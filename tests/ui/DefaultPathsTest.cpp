// The paths the conversion dialog fills in when it opens: version 1's database and version 2's
// folder in the Wine prefix's Program Files, else the desktop; only what exists.
#include <filesystem>
#include <fstream>

#include "UiTest.h"
#include "ui/KolvexConvDlg.h"

using namespace ui_test;
namespace fs = std::filesystem;

namespace {

struct Shown {
  QString source;
  QString target;
  QString itemSource;  // the dialog's own item text of the source box
};

Shown OpenDialog(bool english) {
  Shown shown;
  testing_support::RecordingMessages messages;
  CKolvexConvDlg dlg(english, messages);
  AtNextModal([&shown](QWidget* window) {
    shown = {ItemText(window, IDC_SOURCE_PATH), ItemText(window, IDC_TARGET_FOLDER)};
    window->close();
  });
  dlg.DoModal();
  shown.itemSource = QString::fromStdU16String(dlg.GetDlgItemText(IDC_SOURCE_PATH));
  return shown;
}

void Touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

}  // namespace

class DefaultPathsTest : public QObject {
  Q_OBJECT
 private slots:
  // Layout of the prefix: which Program Files holds what; prefix given with a trailing slash.
  void defaults_data() {
    QTest::addColumn<QString>("sourceUnder");  // Program Files folder holding Kolvex/Kolvex.dat
    QTest::addColumn<QString>("targetUnder");  // Program Files folder holding Kolvex2/
    QTest::addColumn<bool>("desktop");
    QTest::addColumn<bool>("english");
    QTest::newRow("both-32bit-hebrew") << "Program Files (x86)"
                                       << "Program Files (x86)" << true << false;
    QTest::newRow("split-english") << "Program Files (x86)"
                                   << "Program Files" << true << true;
    QTest::newRow("source-only-desktop") << "Program Files"
                                         << "" << true << false;
    QTest::newRow("nothing-desktop") << ""
                                     << "" << true << true;
    QTest::newRow("nothing-no-desktop") << ""
                                        << "" << false << false;
  }
  void defaults() {
    QFETCH(QString, sourceUnder);
    QFETCH(QString, targetUnder);
    QFETCH(bool, desktop);
    QFETCH(bool, english);
    ScratchHome home;
    const fs::path prefix = fs::path(home / "wine prefix");
    const fs::path driveC = prefix / "drive_c";
    fs::create_directories(driveC / "Program Files");
    fs::create_directories(driveC / "Program Files (x86)");
    ScopedEnv wine("WINEPREFIX", prefix.string() + "/");
    QString expectedSource, expectedTarget;
    if (!sourceUnder.isEmpty()) {
      const fs::path file = driveC / sourceUnder.toStdString() / "Kolvex" / "Kolvex.dat";
      Touch(file);
      expectedSource = QString::fromStdString(file.string());
    }
    if (!targetUnder.isEmpty()) {
      const fs::path folder = driveC / targetUnder.toStdString() / "Kolvex2";
      fs::create_directories(folder);
      expectedTarget = QString::fromStdString(folder.string());
    }
    if (desktop) {
      fs::create_directories(home / "Desktop");
      if (targetUnder.isEmpty()) expectedTarget = QString::fromStdString(home / "Desktop");
    }
    const Shown shown = OpenDialog(english);
    QCOMPARE(shown.source, expectedSource);
    QCOMPARE(shown.itemSource, expectedSource);
    QCOMPARE(shown.target, expectedTarget);
  }

  // Without $WINEPREFIX the prefix is ~/.wine; the desktop is the XDG one when configured.
  void homePrefixAndXdgDesktop() {
    ScratchHome home;
    Touch(fs::path(home / ".wine/drive_c/Program Files/Kolvex/Kolvex.dat"));
    fs::create_directories(home / "Schreibtisch");
    fs::create_directories(home / ".config");
    std::ofstream(home / ".config/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n";
    const Shown shown = OpenDialog(false);
    QCOMPARE(shown.source,
             QString::fromStdString(home / ".wine/drive_c/Program Files/Kolvex/Kolvex.dat"));
    QCOMPARE(shown.target, QString::fromStdString(home / "Schreibtisch"));
  }

  // A folder named Kolvex.dat is no database, and a file named Kolvex2 no folder.
  void wrongKinds() {
    ScratchHome home;
    fs::create_directories(home / ".wine/drive_c/Program Files/Kolvex/Kolvex.dat");
    Touch(fs::path(home / ".wine/drive_c/Program Files/Kolvex2"));
    const Shown shown = OpenDialog(true);
    QCOMPARE(shown.source, QString());
    QCOMPARE(shown.target, QString());
  }
};

QTEST_MAIN(DefaultPathsTest)
#include "DefaultPathsTest.moc"
