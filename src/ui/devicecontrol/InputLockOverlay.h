#pragma once

#include <QLocale>
#include <QWidget>

class QLabel;
class QTimer;

namespace norv {

class InputLockService;

/**
 * A small always-on-top window near the top of the primary screen, shown while a lock holds at
 * least one device: what is locked, the time left until the automatic unlock (every second) and
 * how to unlock. It never takes the focus; it follows the service and needs no other call.
 */
class InputLockOverlay : public QWidget
{
    Q_OBJECT

public:
    InputLockOverlay(InputLockService &service, const QLocale &locale, QWidget *parent = nullptr);
    ~InputLockOverlay() override;

    QLabel *titleLabel() const { return m_title; }
    QLabel *countdownLabel() const { return m_countdown; }
    QLabel *hintLabel() const { return m_hint; }
    /** Re-reads the service (the service's signals and the one-second tick call it). */
    void refresh();

private:
    void place();
    QString text(const char *key) const;

    InputLockService &m_service;
    QLocale m_locale;
    QLabel *m_title = nullptr;
    QLabel *m_countdown = nullptr;
    QLabel *m_hint = nullptr;
    QTimer *m_tick = nullptr;
};

} // namespace norv
