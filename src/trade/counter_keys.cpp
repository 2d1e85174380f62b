/*
 * Moves between input boxes by key, through one event filter installed on each registered box. A
 * box has a rule with an optional action for Enter and a key for each direction; where to move is
 * left to the move_ callback, which is told only forward or back.
 */
#include "trade/counter_keys.h"

#include <QKeyEvent>
#include <QWidget>

CounterKeys::CounterKeys(QObject *parent, std::function<void(bool next)> move)
    : QObject(parent), move_(std::move(move)) {}

// An empty action makes Enter move forward; a key of 0 switches that direction off.
void CounterKeys::addTab(QWidget *box, int forward, int back) { add(box, Rule{{}, forward, back}); }

void CounterKeys::addAction(QWidget *box, std::function<void()> enter, int forward, int back) {
    add(box, Rule{std::move(enter), forward, back});
}

void CounterKeys::add(QWidget *box, Rule rule) {
    if (!box) return;
    rules_.insert(box, std::move(rule));
    box->installEventFilter(this);
}

bool CounterKeys::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto found = rules_.constFind(watched);
    if (found == rules_.constEnd()) return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Shift+Enter, Alt+arrow and the like keep their usual meaning.
    if (key->modifiers() & ~Qt::KeypadModifier) return false;
    const Rule &rule = found.value();
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (rule.enter) {
            // The action may close or rebuild the window: copy it before it runs.
            const std::function<void()> enter = rule.enter;
            enter();
        } else {
            move_(true);
        }
        // Returning true keeps the key from the box itself. Neither rule nor found is used after
        // the action, which may have destroyed them.
        return true;
    }
    if (rule.forward && key->key() == rule.forward) {
        move_(true);
        return true;
    }
    if (rule.back && key->key() == rule.back) {
        move_(false);
        return true;
    }
    // Other keys go on to the box, so typing works as usual.
    return false;
}
