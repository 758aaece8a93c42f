/*
 * Test doubles shared by the island tests: a reduce-motion source whose answer the test sets, and
 * a scoped capture of one logging category. LogCapture installs a process-wide Qt message handler
 * when built and puts back the previous one when destroyed, so captures must not overlap in time.
 */
#pragma once

#include "core/island/ReduceMotionSource.h"
#include "support/ManualTime.h"

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

namespace norv::test {

/** A reduce-motion answer set by the test. */
class FakeReduceMotionSource : public ReduceMotionSource
{
public:
    std::optional<bool> reduceMotion() const override { return m_value; }
    void set(std::optional<bool> value)
    {
        // Emits only on a real change, so a spy on reduceMotionChanged counts transitions rather
        // than calls to set.
        if (value == m_value)
            return;
        m_value = value;
        emit reduceMotionChanged();
    }

private:
    std::optional<bool> m_value;
};

/** Collects the messages of one logging category while it lives (one at a time). */
class LogCapture
{
public:
    explicit LogCapture(const char *category)
        : m_category(category)
    {
        // Set before the handler is installed, so the very first message already finds this
        // capture.
        s_current = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QStringList lines() const { return m_lines; }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        LogCapture *self = s_current;
        // Matching messages are kept and not passed on; other messages go to the handler that was
        // installed before, if there was one.
        if (self && context.category && QString::fromUtf8(context.category) == self->m_category) {
            self->m_lines.append(message);
            return;
        }
        if (self && self->m_previous)
            self->m_previous(type, context, message);
    }

    // A single static slot is how the free-function handler reaches the live capture, which is why
    // only one capture can work at a time.
    inline static LogCapture *s_current = nullptr;
    QString m_category;
    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};

} // namespace norv::test
