/*
 * Applies the active language's texts to one window's controls and puts each control's own text
 * back when the language has none for it. The constructor marks the window, connects the hub's
 * LanguageChanged to Apply and applies once. Apply walks the object tree through Visit, which
 * calls ApplyProperty for caption, hint and items on the window and on every named descendant.
 * ApplyProperty builds a key from the object name, asks the hub, and reads and writes the matching
 * Qt property through the Get/Set helpers. Before the first change it keeps the original in
 * saved_, keyed by object address and property.
 */
#include "shell/qt/window_translator.h"

#include <optional>

#include <QtCore/QEvent>
#include <QtGui/QAction>
#include <QtGui/QTextDocument>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QWidget>

#include "shell/qt/message_dialog.h"

namespace morvane::shell::qt {

namespace {

// Marks a widget whose texts a translator of its own looks after.
constexpr const char* kTranslatedRoot = "morvaneTranslatedRoot";

// The tab widget showing PAGE, and its index there.
std::pair<QTabWidget*, int> TabOf(QObject* page) {
    // Looks two levels up, because a tab widget keeps its pages in an inner stacked widget; a
    // widget without a parent is no tab page.
    auto* widget = qobject_cast<QWidget*>(page);
    if (!widget || !widget->parentWidget())
        return {nullptr, -1};
    auto* tabs = qobject_cast<QTabWidget*>(widget->parentWidget()->parentWidget());
    if (!tabs)
        return {nullptr, -1};
    // indexOf gives -1 when the grandparent is a tab widget but this widget is not one of its
    // pages, and the pair then counts as no tab.
    const int index = tabs->indexOf(widget);
    return {index < 0 ? nullptr : tabs, index};
}

// Returns nullopt for objects with no caption of a known kind, so ApplyProperty neither saves nor
// sets anything for them; a label or button that is also a tab page answers for its own text, not
// for its tab.
std::optional<QString> GetCaption(QObject* object, bool root) {
    if (root)
        return qobject_cast<QWidget*>(object)->windowTitle();
    if (auto* button = qobject_cast<QAbstractButton*>(object))
        return button->text();
    if (auto* label = qobject_cast<QLabel*>(object))
        return label->text();
    if (auto* group = qobject_cast<QGroupBox*>(object))
        return group->title();
    if (auto* action = qobject_cast<QAction*>(object))
        return action->text();
    if (auto* menu = qobject_cast<QMenu*>(object))
        return menu->title();
    if (auto [tabs, index] = TabOf(object); tabs)
        return tabs->tabText(index);
    return std::nullopt;
}

void SetCaption(QObject* object, bool root, const QString& text) {
    if (root)
        qobject_cast<QWidget*>(object)->setWindowTitle(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(object))
        button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(object)) {
        // Forces plain text so a translated caption containing markup is shown as it is, not
        // rendered.
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(object))
        group->setTitle(text);
    else if (auto* action = qobject_cast<QAction*>(object))
        action->setText(text);
    else if (auto* menu = qobject_cast<QMenu*>(object))
        menu->setTitle(text);
    else if (auto [tabs, index] = TabOf(object); tabs)
        tabs->setTabText(index, text);
}

std::optional<QString> GetHint(QObject* object) {
    if (auto* action = qobject_cast<QAction*>(object))
        return action->toolTip();
    if (auto* widget = qobject_cast<QWidget*>(object))
        return widget->toolTip();
    return std::nullopt;
}

void SetHint(QObject* object, const QString& text) {
    if (auto* action = qobject_cast<QAction*>(object))
        action->setToolTip(PlainToolTip(text));
    else if (auto* widget = qobject_cast<QWidget*>(object))
        widget->setToolTip(PlainToolTip(text));
}

class PlainTextLabels : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish)
            if (auto* label = qobject_cast<QLabel*>(watched);
                label && label->textFormat() == Qt::AutoText)
                label->setTextFormat(Qt::PlainText);
        return false;
    }
};

// For a tree the items are its header's column titles, not its rows; nullopt means the object
// holds no items of a known kind.
std::optional<QStringList> GetItems(QObject* object) {
    QStringList items;
    if (auto* combo = qobject_cast<QComboBox*>(object)) {
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
    } else if (auto* tree = qobject_cast<QTreeWidget*>(object)) {
        for (int i = 0; i < tree->columnCount(); ++i)
            items << tree->headerItem()->text(i);
    } else if (auto* list = qobject_cast<QListWidget*>(object)) {
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
    } else {
        return std::nullopt;
    }
    return items;
}

// Replaces the texts of the items there are; the items themselves (and the
// data they carry) stay.
void SetItems(QObject* object, const QStringList& items) {
    if (auto* combo = qobject_cast<QComboBox*>(object)) {
        // Only the first min(count, items) entries change: a combo box with 3 entries given "A\nB"
        // gets A and B, and its third entry keeps its text.
        for (int i = 0; i < combo->count() && i < items.size(); ++i)
            combo->setItemText(i, items[i]);
    } else if (auto* tree = qobject_cast<QTreeWidget*>(object)) {
        for (int i = 0; i < tree->columnCount() && i < items.size(); ++i)
            tree->headerItem()->setText(i, items[i]);
    } else if (auto* list = qobject_cast<QListWidget*>(object)) {
        for (int i = 0; i < list->count() && i < items.size(); ++i)
            list->item(i)->setText(items[i]);
    }
}

// The window's own title uses the bare property ("Caption"); a control uses "NAME.Caption", for
// example "btnOk.Caption".
QString KeyOf(const QString& name, bool root, const char* property) {
    return root ? QString::fromLatin1(property) : name + "." + QString::fromLatin1(property);
}

} // namespace

WindowTranslator::WindowTranslator(QWidget* window, LanguageHub& hub, QString application,
                                   QString windowName)
    : QObject(window), window_(window), hub_(&hub), application_(std::move(application)),
      windowName_(windowName.isEmpty() ? window->objectName() : std::move(windowName)) {
    // Marks the window so a translator of an enclosing window skips this subtree in Visit.
    window_->setProperty(kTranslatedRoot, true);
    connect(&hub, &LanguageHub::LanguageChanged, this, &WindowTranslator::Apply);
    Apply();
}

void WindowTranslator::Apply() {
    // hub_ is a QPointer, so it reads as null once the hub is destroyed, and Apply then does
    // nothing.
    if (!hub_)
        return;
    Visit(window_);
    emit Translated();
}

void WindowTranslator::Visit(QObject* object) {
    // Keys are built from object names, so an unnamed object is skipped, but its children are
    // still visited.
    if (object == window_ || !object->objectName().isEmpty()) {
        ApplyProperty(object, Property::Caption);
        ApplyProperty(object, Property::Hint);
        ApplyProperty(object, Property::Items);
    }
    // A copy: applying a text may add or remove children of a control.
    const QObjectList children = object->children();
    for (QObject* child : children) {
        auto* widget = qobject_cast<QWidget*>(child);
        const bool ownTranslator = child->property(kTranslatedRoot).toBool();
        // A menu is a top-level popup yet belongs to this window's texts, so it is still visited;
        // other top-level widgets are separate windows.
        const bool otherWindow = widget && widget->isWindow() && !qobject_cast<QMenu*>(widget);
        if (!ownTranslator && !otherWindow)
            Visit(child);
    }
}

void WindowTranslator::ApplyProperty(QObject* object, Property property) {
    const bool root = object == window_;
    const char* name = property == Property::Caption ? "Caption"
                       : property == Property::Hint  ? "Hint"
                                                     : "Items";
    const QString key = KeyOf(object->objectName(), root, name);
    const QString text = hub_->Find(application_, windowName_, key);
    // Keyed by address, so the QPointer in Saved tells whether the same object still lives there
    // or a new one reuses a freed address.
    const auto slot = std::make_pair(static_cast<const QObject*>(object), property);
    auto saved = saved_.find(slot);
    if (saved != saved_.end() && saved->second.object != object) {
        saved_.erase(saved); // another object now lives at that address
        saved = saved_.end();
    }

    // A null text means the active language has no entry for this key.
    if (text.isNull()) {
        if (saved == saved_.end())
            return; // never touched: the window's own text stays
        // Restores the original text and forgets it, so a later language with an entry saves the
        // original afresh.
        if (property == Property::Caption)
            SetCaption(object, root, saved->second.text);
        else if (property == Property::Hint)
            SetHint(object, saved->second.text);
        else
            SetItems(object, saved->second.items);
        saved_.erase(saved);
        return;
    }

    if (property == Property::Items) {
        const std::optional<QStringList> items = GetItems(object);
        if (!items)
            return;
        // The original is saved only the first time, so switching between two languages still
        // restores the built-in items, not the previous language's.
        if (saved == saved_.end())
            saved_[slot] = {object, {}, *items};
        // Items in the file are separated by newlines: "Red\nGreen" sets the first two entries.
        SetItems(object, text.split('\n'));
        return;
    }
    const std::optional<QString> current =
        property == Property::Caption ? GetCaption(object, root) : GetHint(object);
    // nullopt means the object has no such property (for example a hint on an object that is
    // neither action nor widget), so nothing is saved or set.
    if (!current)
        return;
    if (saved == saved_.end())
        saved_[slot] = {object, *current, {}};
    if (property == Property::Caption)
        SetCaption(object, root, text);
    else
        SetHint(object, text);
}

QString PlainToolTip(const QString& text) {
    // convertFromPlainText escapes the markup and wraps it as rich text, so the tool tip shows the
    // characters literally; text that does not look like markup is left unchanged.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

std::unique_ptr<QObject> NewPlainTextLabels() {
    return std::make_unique<PlainTextLabels>();
}

QString WindowTranslator::Text(const shell::TextId& id) {
    return QString::fromStdString(shell::Text(id));
}

shell::MessageButton WindowTranslator::ShowMessage(const shell::Message& message) const {
    return qt::ShowMessage(window_, message);
}

} // namespace morvane::shell::qt
