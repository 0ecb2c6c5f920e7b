// A failing window or control operation stops its handler, is reported in a modal box with its
// number and description, and ends the program with a non-zero status.
#include "app/errors.h"
#include "app/registry.h"
#include "player/flashcontrol.h"
#include "support/fixtures.h"

#include <QLabel>
#include <QMessageBox>
#include <QTimer>

using namespace testing;

namespace {
// A window whose stored movie-control settings are damaged: loading it fails.
class BrokenForm : public app::Form {
public:
    BrokenForm() : app::Form(QStringLiteral("broken")) {}

protected:
    QWidget *build() override
    {
        auto *window = new app::Frame<QWidget>();
        // 200 zero bytes as the stored control state; the FlashControl constructor throws on this,
        // so build never reaches its return.
        QByteArray state(200, '\0');
        auto *movie = new player::FlashControl(state, window);  // throws
        movie->setObjectName(QStringLiteral("ShockwaveFlash1"));
        return window;
    }
};
} // namespace

class ErrorsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void failingControlIsReportedAndEndsTheProgram()
    {
        // Registers the factory that ref uses to create the "broken" window.
        app::Registry::instance().define(QStringLiteral("broken"), [] { return std::make_unique<BrokenForm>(); });
        bool laterStepRan = false;
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        ModalWatcher watcher([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
        });
        // A zero-delay timer runs the handler inside exec, so the error is reported with the event
        // loop running and can end it with a status.
        QTimer::singleShot(0, [&] {
            app::runHandler([&] {
                app::ref(QStringLiteral("broken")).show();
                laterStepRan = true;
            });
        });
        // Returns only after the error path ends the program; the status it returns is checked
        // against RuntimeErrorExitStatus.
        const int status = QCoreApplication::exec();

        QVERIFY(watcher.seen());
        QCOMPARE(status, app::RuntimeErrorExitStatus);
        QVERIFY(status != 0);
        // show threw, so runHandler stopped the handler before its next statement.
        QVERIFY(!laterStepRan);
        QVERIFY(app::runtimeErrorReported());
        QVERIFY2(text.contains(QStringLiteral("'429'")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("无法创建动画播放控件")), qPrintable(text));
        QVERIFY(!title.isEmpty());
        QCOMPARE(icon, QMessageBox::Critical);
        // The form whose build threw is left unloaded.
        QVERIFY(!app::ref(QStringLiteral("broken")).isLoaded());
    }

    void unknownWindowIsARuntimeError()
    {
        try {
            // "mivo99" is never defined, so ref throws instead of creating a window.
            app::ref(QStringLiteral("mivo99"));
            QFAIL("no error raised");
        } catch (const app::RuntimeError &error) {
            QCOMPARE(error.number(), int(app::ErrObjectRequired));
        }
    }
};

ZANDARI_GUI_TEST_MAIN(ErrorsTest)
#include "tst_errors.moc"
