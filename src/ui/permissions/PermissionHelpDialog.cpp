/*
 * Shows a dialog with the localized title and help text for one permission kind, in a read-only
 * editor so that the text can be copied. present() is the entry point: it raises a visible dialog
 * of the same kind if one exists, and otherwise creates a new one that deletes itself when closed.
 * textKey builds the lookup key from the kind's name.
 */
#include "ui/permissions/PermissionHelpDialog.h"

#include "core/common/L10n.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace norv {

PermissionHelpDialog::PermissionHelpDialog(PermissionKind kind, const QLocale &locale,
                                           QWidget *parent)
    : QDialog(parent)
    , m_kind(kind)
{
    // The kind is part of the object name, so each kind's dialog can be found by name.
    setObjectName(QStringLiteral("permissionHelp.") + toString(kind));
    setWindowTitle(L10n::tr(QStringLiteral("permissions.help.title"), locale));
    auto *layout = new QVBoxLayout(this);

    auto *heading = new QLabel(L10n::tr(permissionTitleKey(kind), locale), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    // Plain text, so markup characters in a title show literally.
    heading->setTextFormat(Qt::PlainText);
    layout->addWidget(heading);

    // A read-only editor rather than a label: the commands are long and meant to be copied.
    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(true);
    m_text->setPlainText(L10n::tr(textKey(kind), locale));
    m_text->setMinimumSize(560, 320);
    layout->addWidget(m_text);

    auto *buttons = new QDialogButtonBox(this);
    // The only button has the reject role, so clicking it, like pressing Escape, rejects and
    // closes the dialog.
    auto *close = buttons->addButton(L10n::tr(QStringLiteral("permissions.help.close"), locale),
                                     QDialogButtonBox::RejectRole);
    close->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QString PermissionHelpDialog::helpText() const
{
    return m_text->toPlainText();
}

QString PermissionHelpDialog::textKey(PermissionKind kind)
{
    return QStringLiteral("permissions.help.") + toString(kind);
}

PermissionHelpDialog *PermissionHelpDialog::present(PermissionKind kind, const QLocale &locale)
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *open = qobject_cast<PermissionHelpDialog *>(window);
        // Only a visible dialog of the same kind is reused; a hidden one is passed over and a new
        // one is made.
        if (open && open->kind() == kind && open->isVisible()) {
            open->raise();
            open->activateWindow();
            return open;
        }
    }
    QWidget *parent = QApplication::activeWindow();
    // When the active window is itself a help dialog, the new one takes that dialog's parent, so
    // closing that dialog, which deletes itself, does not also delete the new one. With no active
    // window the parent is null.
    if (auto *help = qobject_cast<PermissionHelpDialog *>(parent))
        parent = help->parentWidget();
    auto *dialog = new PermissionHelpDialog(kind, locale, parent);
    // The dialog is not modal and owns its own lifetime; the returned pointer stays valid only
    // until the user closes it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    return dialog;
}

} // namespace norv
