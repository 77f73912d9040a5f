/*
 * Keeps a process-wide list of FormBase objects: each form adds itself on construction and removes
 * itself on destruction. Each form holds guarded pointers to its components, so destroyed ones are
 * skipped when listing or searching. findComponent compares names without case, while findForm
 * needs the exact name. formOf walks up from any object to the nearest widget that is a form.
 */
#include "controls/form.h"

#include <QTabWidget>
#include <QWidget>

namespace tarvo {

namespace {
QList<FormBase *> &registry()
{
    // A function-local static is created on first use, so forms constructed at any time find the
    // list.
    static QList<FormBase *> forms;
    return forms;
}
// Case-insensitive equality of names as Qt's case folding has it. Names are mostly ASCII, whose
// letters are folded here: Qt's own comparison cost a third of checking each new control's name.
bool sameNameIgnoringCase(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x == y)
            continue;
        // Any non-ASCII character hands the whole comparison to Qt's full case folding.
        if (x >= 0x80 || y >= 0x80)
            return a.compare(b, Qt::CaseInsensitive) == 0;
        const char16_t folded = x | 0x20;
        // Setting bit 0x20 folds ASCII case: 'A' (0x41) becomes 'a' (0x61). '[' (0x5B) and '{'
        // (0x7B) also fold to the same value, but fall outside a..z, so they stay unequal.
        if (folded != (y | 0x20) || folded < u'a' || folded > u'z')
            return false;
    }
    return true;
}
} // namespace

FormBase::FormBase(QWidget *self) : m_self(self)
{
    registry().append(this);
}

FormBase::~FormBase()
{
    registry().removeOne(this);
}

QString FormBase::name() const
{
    return m_self->objectName();
}

void FormBase::addComponent(QObject *component)
{
    m_components.append(component);
}

QList<QObject *> FormBase::components() const
{
    QList<QObject *> alive;
    alive.reserve(m_components.size());
    for (const QPointer<QObject> &c : m_components)
        if (c)
            alive.append(c.data());
    return alive;
}

QObject *FormBase::findComponent(const QString &name) const
{
    if (name.isEmpty())
        return nullptr;
    // Every new control is checked against all others.
    for (const QPointer<QObject> &c : m_components)
        if (c && sameNameIgnoringCase(c->objectName(), name))
            return c.data();
    return nullptr;
}

void showFirstPages(const FormBase &form)
{
    for (QTabWidget *pages : form.componentsOf<QTabWidget>())
        pages->setCurrentIndex(0);
}

FormBase *formOf(const QObject *component)
{
    // The object itself is checked first, then each parent; the result is nullptr when no ancestor
    // widget is a form.
    for (const QObject *o = component; o; o = o->parent())
        if (o->isWidgetType())
            if (auto *form = dynamic_cast<FormBase *>(const_cast<QWidget *>(static_cast<const QWidget *>(o))))
                return form;
    return nullptr;
}

QList<FormBase *> openForms()
{
    // Returns a copy, so forms opening or closing later do not change a list already returned.
    return registry();
}

FormBase *findForm(const QString &name)
{
    // Exact, case-sensitive match; the first form registered with the name wins.
    for (FormBase *form : registry())
        if (form->name() == name)
            return form;
    return nullptr;
}

} // namespace tarvo
