// Run-time errors: a failing window or control operation throws a RuntimeError, which stops the
// event handler at that step. Handlers never catch it themselves; the dispatcher that runs every
// handler (runHandler) reports it in a modal box and ends the program with a non-zero status.
#pragma once

#include <QString>

#include <exception>
#include <utility>

namespace app {

// Error numbers, as the platform's run-time library numbers them.
enum ErrorNumber {
    ErrInvalidCall = 5,        // invalid procedure call or argument
    ErrFileNotFound = 53,      // the program to start was not found
    ErrPathAccess = 75,        // path/file access error
    ErrObjectRequired = 424,   // a window or control that is not there
    ErrCannotCreate = 429,     // component cannot create object
};

class RuntimeError : public std::exception {
public:
    RuntimeError(int number, QString description)
        : m_number(number), m_description(std::move(description)),
          m_what(m_description.toUtf8()) {}
    int number() const { return m_number; }
    const QString &description() const { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    int m_number;
    QString m_description;
    QByteArray m_what;
};

// Exit status of a program ended by a run-time error.
constexpr int RuntimeErrorExitStatus = 1;

// Shows the report box for the error (modal, returns when dismissed), writes the error to
// stderr and asks the event loop to end the program with RuntimeErrorExitStatus.
void reportRuntimeError(const RuntimeError &error);

// True once a run-time error has been reported in this run.
bool runtimeErrorReported();

// Runs one event handler. A RuntimeError it raises is reported and ends the program.
template <class F>
void runHandler(F &&handler)
{
    try {
        std::forward<F>(handler)();
    } catch (const RuntimeError &error) {
        reportRuntimeError(error);
    }
}

} // namespace app
