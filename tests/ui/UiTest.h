#pragma once
// Helpers of the GUI tests: acting on modal windows as they open, and a scratch home.

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <optional>

#include "TestSupport.h"
#include "ui/DialogWindow.h"
#include "ui/QtText.h"
#include "ui/RunProgress.h"

namespace ui_test {

// The test function (and data row) now running. A step queued by one test and still waiting when
// it ends is dropped, so it never acts on a later test's window or reaches its ended stack.
inline QByteArray RunningTest() {
  return QByteArray(QTest::currentTestFunction()) + '/' + QByteArray(QTest::currentDataTag());
}

// After a check failed inside a step, closes the modal windows still open, so the test ends
// with its failure at once instead of at its time limit.
inline void CloseModalsAfterFailure() {
  if (!QTest::currentTestFailed()) return;
  while (QWidget* modal = QApplication::activeModalWidget()) {
    modal->close();
    if (QApplication::activeModalWidget() == modal) break;  // it would not close
  }
}

// Runs step on the window find returns, as soon as it returns one (polled every 10 ms).
inline void AtWindow(std::function<QWidget*()> find, std::function<void(QWidget*)> step) {
  const QByteArray test = RunningTest();
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, find, step, test] {
    if (RunningTest() != test) {
      timer->stop();
      timer->deleteLater();
      return;
    }
    QWidget* window = find();
    if (!window) return;
    timer->stop();
    timer->deleteLater();
    step(window);
    CloseModalsAfterFailure();
  });
  timer->start(10);
}

// Runs step on the next modal window to open (not the one in front now), once it shows and is
// the active window: shortcuts such as F1 reach only the active window, and on a busy machine a
// window can show some time before it becomes active. A run's progress window is passed over:
// it closes by itself, and on a slow machine even a short run can show it.
inline void AtNextModal(std::function<void(QWidget*)> step) {
  QPointer<QWidget> before = QApplication::activeModalWidget();
  AtWindow(
      [before]() -> QWidget* {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == before || !modal->isVisible() || !modal->isActiveWindow() ||
            qobject_cast<ProgressWindow*>(modal))
          return nullptr;
        return modal;
      },
      std::move(step));
}

// A desktop whose dialog buttons carry icons, as some do.
class IconButtonsStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* data) const override {
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 1;
    return QProxyStyle::styleHint(hint, option, widget, data);
  }
};

// The text of a dialog's edit box.
inline QString ItemText(QWidget* window, int id) {
  auto* edit = qobject_cast<QLineEdit*>(static_cast<DialogWindow*>(window)->GetDlgItem(id));
  return edit ? edit->text() : QString();
}

inline void Click(QWidget* window, int id) {
  QTest::mouseClick(static_cast<DialogWindow*>(window)->GetDlgItem(id), Qt::LeftButton);
}

// Sets an environment variable for the life of the object (unsets it for nullopt).
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::optional<std::string>& value)
      : m_name(name),
        m_old(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt) {
    if (value)
      qputenv(name, QByteArray::fromStdString(*value));
    else
      qunsetenv(name);
  }
  ~ScopedEnv() {
    if (m_old)
      qputenv(m_name, *m_old);
    else
      qunsetenv(m_name);
  }

 private:
  const char* m_name;
  std::optional<QByteArray> m_old;
};

// A home of its own: no Wine prefix and no desktop unless the test makes them.
class ScratchHome {
 public:
  ScratchHome()
      : m_home("HOME", m_dir.Path().string()),
        m_config("XDG_CONFIG_HOME", std::nullopt),
        m_wine("WINEPREFIX", std::nullopt) {}
  std::string operator/(const std::string& name) const { return m_dir / name; }

 private:
  testing_support::TempDir m_dir;
  ScopedEnv m_home;
  ScopedEnv m_config;
  ScopedEnv m_wine;
};

}  // namespace ui_test
