#pragma once

#include "core/permissions/PermissionKind.h"

#include <QDialog>
#include <QLocale>

class QPlainTextEdit;

namespace norv {

/**
 * How to grant one permission, shown inside Norv where nothing outside it can open the help
 * page (no help page installed, no xdg-open, or no program for the file). The texts come from
 * the string tables in the language of `locale`; the commands in them can be selected and
 * copied. Main thread.
 */
class PermissionHelpDialog : public QDialog
{
    Q_OBJECT

public:
    PermissionHelpDialog(PermissionKind kind, const QLocale &locale, QWidget *parent = nullptr);

    PermissionKind kind() const { return m_kind; }
    /** The help as shown. */
    QString helpText() const;

    /** "permissions.help.inputMonitoring": the text key of a kind's help. */
    static QString textKey(PermissionKind kind);

    /**
     * Shows the help of `kind` without blocking, over the active window; if that help is
     * already open, raises it instead of opening a second one. Returns the dialog, which
     * deletes itself when closed.
     */
    static PermissionHelpDialog *present(PermissionKind kind, const QLocale &locale);

private:
    PermissionKind m_kind;
    QPlainTextEdit *m_text = nullptr;
};

} // namespace norv
