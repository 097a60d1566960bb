#include "kit/server/QtExtensions.h"

#include <functional>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDropEvent>
#include <QHelpEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <map>

#include "kit/interface/InterfaceDefs.h"
#include "kit/interface/MenuModel.h"
#include "kit/interface/ServerExtensions.h"
#include "kit/server/DisplayServer.h"
#include "kit/server/FileDrop.h"
#include "kit/server/QtFileDrag.h"
#include "kit/server/QtServer.h"
#include "kit/server/QtWindow.h"

namespace kit::qt {

namespace {

QString item_text(const BMessage& item)
{
	// Qt reads '&' as the mark of a mnemonic; the kit's labels mean it literally, and the
	// kit says which letter is the item's.
	std::string label = item.GetString("label", "");
	int32 mnemonic = item.GetInt32("mnemonic", -1);
	QString text;
	if (mnemonic >= 0 && size_t(mnemonic) < label.size()) {
		text = QString::fromUtf8(label.substr(0, size_t(mnemonic))).replace('&', "&&") + '&'
			+ QString::fromUtf8(label.substr(size_t(mnemonic))).replace('&', "&&");
	} else {
		text = QString::fromUtf8(label).replace('&', "&&");
	}
	int32 shortcut = item.GetInt32("shortcut", 0);
	if (shortcut > 0 && shortcut < 128) {
		// Shown beside the label only: the key itself reaches the kit, which decides.
		uint32 modifiers = uint32(item.GetInt32("modifiers", 0));
		int keys = Qt::CTRL;
		if (modifiers & B_SHIFT_KEY)
			keys |= Qt::SHIFT;
		if (modifiers & B_OPTION_KEY)
			keys |= Qt::ALT;
		QChar key = QChar(shortcut).toUpper();
		text += '\t' + QKeySequence(keys | key.unicode()).toString(QKeySequence::NativeText);
	}
	return text;
}

// An item's looks, set when it is made and again on every later change of the same tree, so
// that an open menu follows the kit without closing.
void apply_item(QAction* action, const BMessage& item)
{
	action->setText(item_text(item));
	action->setEnabled(item.GetBool("enabled", true));
	bool marked = item.GetBool("marked");
	action->setCheckable(marked);
	action->setChecked(marked);
}

// The shape of a tree: which items, of which kind, in which order.
void shape_of(const BMessage& model, int depth, std::string* shape)
{
	BMessage item;
	for (int32 i = 0; model.FindMessage("item", i, &item) == B_OK; i++) {
		*shape += std::to_string(item.GetInt32("id", 0));
		*shape += item.GetBool("separator") ? 's' : 'i';
		BMessage sub;
		if (item.FindMessage("submenu", &sub) == B_OK && depth < kMaxMenuDepth) {
			*shape += '(';
			shape_of(sub, depth + 1, shape);
			*shape += ')';
		}
	}
}

using Picked = std::function<void(int32 id)>;
using ActionMap = std::map<int32, QPointer<QAction>>;

// Fills a menu or a menu bar from a model; a pick calls picked with the item's id.
template <class Container>
void build_menu(Container* into, const BMessage& model, int depth, int32* budget,
	const Picked& picked, ActionMap* actions)
{
	BMessage item;
	for (int32 i = 0; model.FindMessage("item", i, &item) == B_OK && *budget > 0; i++) {
		(*budget)--;
		if (item.GetBool("separator")) {
			into->addSeparator();
			continue;
		}
		int32 id = item.GetInt32("id", 0);
		BMessage sub;
		if (item.FindMessage("submenu", &sub) == B_OK && depth < kMaxMenuDepth) {
			QMenu* child = into->addMenu(item_text(item));
			apply_item(child->menuAction(), item);
			(*actions)[id] = child->menuAction();
			build_menu(child, sub, depth + 1, budget, picked, actions);
			continue;
		}
		QAction* action = into->addAction(item_text(item));
		apply_item(action, item);
		(*actions)[id] = action;
		QObject::connect(action, &QAction::triggered, into, [picked, id] { picked(id); });
	}
}

void update_menu(const BMessage& model, int depth, const ActionMap& actions)
{
	BMessage item;
	for (int32 i = 0; model.FindMessage("item", i, &item) == B_OK; i++) {
		auto it = actions.find(item.GetInt32("id", 0));
		if (it != actions.end() && !it->second.isNull())
			apply_item(it->second, item);
		BMessage sub;
		if (item.FindMessage("submenu", &sub) == B_OK && depth < kMaxMenuDepth)
			update_menu(sub, depth + 1, actions);
	}
}

struct MenuBarState {
	QPointer<QMenuBar> bar;
	int32 view = -1;
	BMessage message;   // the last model and frame, applied when the widget exists
	std::string shape;  // of the tree the bar shows
	ActionMap actions;  // by item id
};

class Extensions final : public QObject {
public:
	explicit Extensions(QtServer* server) : fServer(server)
	{
		auto handler = [this](const ExtensionCommand& command) { Handle(command); };
		for (uint32 what : {kSetMenuBar, kRemoveMenuBar, kOpenMenu, kShowPopUpMenu, kSetToolTip,
				kEnableToolTips, kEditText, kEndEditText, kSetStatusText, kStartFileDrag,
				kProvideFiles})
			server->SetExtensionHandler(what, handler);
		// Watching every object lets the extensions see each window appear without the
		// window knowing of them.
		qApp->installEventFilter(this);
	}

protected:
	bool eventFilter(QObject* object, QEvent* event) override
	{
		auto* widget = dynamic_cast<QtWindow*>(object);
		if (widget == nullptr)
			return false;
		int32 window = widget->Token();
		switch (event->type()) {
			case QEvent::Polish:
			case QEvent::Show:
				WindowSeen(window, widget);
				return false;
			case QEvent::ToolTip:
				return ShowToolTip(widget, static_cast<QHelpEvent*>(event));
			case QEvent::DragEnter:
			case QEvent::DragMove: {
				auto* drag = static_cast<QDropEvent*>(event);
				// A drag out of the program's own windows is for other programs: taking
				// its files back would only add the archive's entries to itself.
				if (drag->source() == nullptr && HasLocalFiles(drag->mimeData())) {
					drag->acceptProposedAction();
					return true;
				}
				return false;
			}
			case QEvent::Drop:
				return Drop(window, widget, static_cast<QDropEvent*>(event));
			default:
				return false;
		}
	}

private:
	void WindowSeen(int32 window, QtWindow* widget)
	{
		if (!widget->acceptDrops())
			widget->setAcceptDrops(true);
		auto it = fMenuBars.find(window);
		if (it != fMenuBars.end() && it->second.bar.isNull())
			ApplyMenuBar(window, it->second);
	}

	QWidget* WindowWidget(int32 window) const { return fServer->WindowFor(window); }

	void Handle(const ExtensionCommand& command)
	{
		switch (command.what) {
			case kSetMenuBar: {
				MenuBarState& state = fMenuBars[command.window];
				state.view = command.view;
				state.message = command.message;
				ApplyMenuBar(command.window, state);
				break;
			}
			case kRemoveMenuBar: {
				auto it = fMenuBars.find(command.window);
				if (it != fMenuBars.end() && it->second.view == command.view) {
					delete it->second.bar.data();
					fMenuBars.erase(it);
				}
				break;
			}
			case kOpenMenu: {
				auto it = fMenuBars.find(command.window);
				if (it == fMenuBars.end() || it->second.bar.isNull())
					break;
				auto action = it->second.actions.find(command.message.GetInt32("id", 0));
				if (action != it->second.actions.end() && !action->second.isNull()
					&& action->second->menu() != nullptr && action->second->isEnabled()) {
					it->second.bar->setActiveAction(action->second);
				}
				break;
			}
			case kShowPopUpMenu:
				ShowPopUp(command);
				break;
			case kSetToolTip: {
				const char* text = command.message.GetString("text", "");
				if (text[0] == '\0')
					fToolTips.erase(command.view);
				else
					fToolTips[command.view] = QString::fromUtf8(text);
				// A view that changes its text as the pointer moves over its parts (a list's
				// rows) must not leave the last part's text on show.
				if (command.view == fToolTipView && QToolTip::isVisible()) {
					QWidget* widget = WindowWidget(command.window);
					if (text[0] == '\0' || widget == nullptr || !fToolTipsEnabled)
						QToolTip::hideText();
					else
						QToolTip::showText(QCursor::pos(), QString::fromUtf8(text), widget);
				}
				break;
			}
			case kEnableToolTips:
				fToolTipsEnabled = command.message.GetBool("enabled", true);
				if (!fToolTipsEnabled)
					QToolTip::hideText();
				break;
			case kEditText:
				EditText(command);
				break;
			case kEndEditText:
				EndEditText(command.window, command.view);
				break;
			case kSetStatusText:
				if (QtWindow* widget = fServer->WindowFor(command.window))
					widget->SetStatusText(QString::fromUtf8(command.message.GetString("text", "")));
				break;
			case kStartFileDrag:
				if (QWidget* widget = WindowWidget(command.window))
					start_file_drag(widget, command.window, command);
				break;
			case kProvideFiles:
				provide_drag_files(command);
				break;
		}
	}

	// A native line edit over the kit's text field while it is edited; the kit keeps the
	// text and hears of every change. Keys the line edit leaves alone (Enter, Tab, Escape,
	// shortcuts) pass on to the window and so to the kit.
	void EditText(const ExtensionCommand& command)
	{
		QWidget* widget = WindowWidget(command.window);
		if (widget == nullptr)
			return;
		LineEditState& state = fLineEdits[command.window];
		if (state.edit.isNull()) {
			state.edit = new QLineEdit(widget);
			state.edit->setFrame(false);
			QLineEdit* edit = state.edit;
			std::shared_ptr<LooperPort> port = port_for_token(command.window);
			int32* view = &state.view;
			QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, port, view] {
				BMessage changed(kTextEdited);
				QByteArray text = edit->text().toUtf8();
				changed.AddString("text", text.constData());
				changed.AddInt32("caret",
					int32(edit->text().left(edit->cursorPosition()).toUtf8().size()));
				post_input(port, std::move(changed), *view);
			});
		}
		state.view = command.view;
		QLineEdit* edit = state.edit;
		QString text = QString::fromUtf8(command.message.GetString("text", ""));
		QByteArray bytes = text.toUtf8();
		auto position = [&bytes](int32 offset) {
			return int(QString::fromUtf8(bytes.left(std::clamp(offset, int32(0),
				int32(bytes.size())))).size());
		};
		int caret = position(command.message.GetInt32("caret", 0));
		int anchor = position(command.message.GetInt32("anchor", command.message.GetInt32("caret", 0)));
		if (edit->text() != text) {
			edit->setText(text);
			edit->setCursorPosition(caret);
		}
		// A selection the kit made (the whole text, to be typed over) shows as one.
		if (anchor != caret)
			edit->setSelection(anchor, caret - anchor);
		BRect frame;
		command.message.FindRect("frame", &frame);
		edit->setGeometry(int(frame.left), int(frame.top), int(frame.Width()) + 1,
			int(frame.Height()) + 1);
		edit->show();
		edit->raise();
		edit->setFocus();
	}

	void EndEditText(int32 window, int32 view)
	{
		auto it = fLineEdits.find(window);
		if (it == fLineEdits.end() || it->second.view != view || it->second.edit.isNull())
			return;
		it->second.edit->hide();
		// Keys go back to the window, and through it to the kit.
		if (QWidget* widget = WindowWidget(window))
			widget->setFocus();
	}

	void ApplyMenuBar(int32 window, MenuBarState& state)
	{
		QWidget* widget = WindowWidget(window);
		if (widget == nullptr)
			return;
		if (state.bar.isNull()) {
			state.bar = new QMenuBar(widget);
			// The kit places the bar; the window's own layout must not.
			state.bar->setNativeMenuBar(false);
		}
		BMessage model;
		state.message.FindMessage("model", &model);
		BRect frame;
		state.message.FindRect("frame", &frame);
		QMenuBar* bar = state.bar;
		bar->setEnabled(model.GetBool("enabled", true));
		std::string shape;
		shape_of(model, 0, &shape);
		if (shape == state.shape) {
			update_menu(model, 0, state.actions);
		} else {
			// clear() drops the actions but leaves the menus made by addMenu as children.
			for (QMenu* old : bar->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
				old->deleteLater();
			bar->clear();
			state.actions.clear();
			state.shape = shape;
			std::shared_ptr<LooperPort> port = port_for_token(window);
			int32 view = state.view;
			Picked picked = [port, view](int32 id) {
				BMessage pick(kMenuItemPicked);
				pick.AddInt32("id", id);
				post_input(port, std::move(pick), view);
			};
			int32 budget = kMaxMenuItems;
			build_menu(bar, model, 0, &budget, picked, &state.actions);
			for (QMenu* menu : bar->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
				QObject::connect(menu, &QMenu::aboutToShow, menu, [port, view] {
					post_input(port, BMessage(kMenusBeginning), view);
				});
			}
		}
		bar->setGeometry(int(frame.left), int(frame.top), int(frame.Width()) + 1,
			int(frame.Height()) + 1);
		bar->show();
		bar->raise();
	}

	void ShowPopUp(const ExtensionCommand& command)
	{
		if (!command.reply)
			return;
		BMessage model;
		command.message.FindMessage("model", &model);
		BPoint where;
		command.message.FindPoint("where", &where);
		QWidget* parent = command.window >= 0 ? WindowWidget(command.window) : nullptr;
		QMenu* menu = new QMenu(parent);
		menu->setObjectName(QString::fromUtf8(model.GetString("title", "")));
		auto picked = std::make_shared<int32>(0);
		auto answered = std::make_shared<bool>(false);
		std::shared_ptr<ServerReply> reply = command.reply;
		auto answer = [picked, answered, reply] {
			if (*answered)
				return;
			*answered = true;
			BMessage message;
			message.AddInt32("id", *picked);
			reply->Post(std::move(message));
		};
		int32 budget = kMaxMenuItems;
		ActionMap actions;
		build_menu(menu, model, 0, &budget, [picked](int32 id) { *picked = id; }, &actions);
		// A pick hides the menu before it announces the action, so the answer waits for the
		// event loop's next turn; a menu destroyed unanswered answers "none".
		QObject::connect(menu, &QMenu::aboutToHide, menu, [menu, answer] {
			QTimer::singleShot(0, [answer] { answer(); });
			menu->deleteLater();
		});
		QObject::connect(menu, &QObject::destroyed, [answer] { answer(); });
		menu->popup(QPoint(int(where.x), int(where.y)));
	}

	bool ShowToolTip(QtWindow* widget, QHelpEvent* help)
	{
		if (fToolTipsEnabled) {
			for (int32 view : widget->ViewsAt(help->pos())) {
				auto it = fToolTips.find(view);
				if (it != fToolTips.end()) {
					QToolTip::showText(help->globalPos(), it->second, widget);
					fToolTipView = view;
					return true;
				}
			}
		}
		QToolTip::hideText();
		help->ignore();
		return true;
	}

	static bool HasLocalFiles(const QMimeData* data)
	{
		if (data == nullptr || !data->hasUrls())
			return false;
		for (const QUrl& url : data->urls()) {
			if (url.isLocalFile())
				return true;
		}
		return false;
	}

	bool Drop(int32 window, QWidget* widget, QDropEvent* drop)
	{
		if (drop->source() != nullptr || !HasLocalFiles(drop->mimeData()))
			return false;
		std::vector<std::string> paths;
		for (const QUrl& url : drop->mimeData()->urls()) {
			if (int32(paths.size()) >= kMaxDroppedFiles)
				break;
			if (url.isLocalFile())
				paths.push_back(url.toLocalFile().toStdString());
		}
		QPointF local = drop->position();
		QPoint global = widget->mapToGlobal(local.toPoint());
		BMessage message;
		if (!make_file_drop(paths, BPoint(global.x(), global.y()), BPoint(local.x(), local.y()),
				&message))
			return false;
		drop->acceptProposedAction();
		post_input(port_for_token(window), std::move(message), window);
		return true;
	}

	struct LineEditState {
		QPointer<QLineEdit> edit;
		int32 view = -1;
	};

	QtServer* fServer;
	std::map<int32, MenuBarState> fMenuBars;
	std::map<int32, LineEditState> fLineEdits;   // by window; map nodes stay put
	std::map<int32, QString> fToolTips;
	int32 fToolTipView = -1;  // whose text shows last
	bool fToolTipsEnabled = true;
};

}

void install_qt_extensions(QtServer* server)
{
	static Extensions* extensions = nullptr;
	if (extensions == nullptr)
		extensions = new Extensions(server);
}

}

namespace kit::qt {

std::vector<int32> QtWindow::ViewsAt(QPoint where) const
{
	std::vector<int32> chain;
	// Siblings are kept bottom first, so the topmost view under the point is the last one.
	std::function<bool(const std::vector<int32>&, QPointF)> visit
		= [&](const std::vector<int32>& siblings, QPointF origin) {
		for (auto it = siblings.rbegin(); it != siblings.rend(); ++it) {
			auto node = fViews.find(*it);
			if (node == fViews.end() || node->second.description.hidden)
				continue;
			const ViewDescription& d = node->second.description;
			QRectF frame(origin.x() + d.frame.left, origin.y() + d.frame.top,
				d.frame.Width() + 1, d.frame.Height() + 1);
			if (!frame.contains(QPointF(where)))
				continue;
			visit(node->second.children, QPointF(frame.left() - d.origin.x, frame.top() - d.origin.y));
			chain.push_back(*it);
			return true;
		}
		return false;
	};
	visit(fTopViews, QPointF(0, 0));
	return chain;
}

}
