// The Qt backend's menus, pop-up menus, tooltips and file drops, under the offscreen platform.

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QToolTip>
#include <QUrl>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

#include "kit/app/AppDefs.h"
#include "kit/bubble/BubbleHelper.h"
#include "kit/interface/MenuBar.h"
#include "kit/interface/MenuItem.h"
#include "kit/interface/PopUpMenu.h"
#include "kit/interface/TextControl.h"
#include "kit/interface/TextView.h"
#include "kit/interface/Window.h"
#include "kit/server/QtServer.h"
#include "kit/server/QtWindow.h"
#include "kit/testing/Desktop.h"
#include "tests/kit/interface/InterfaceTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// The Qt backend, off screen, whatever the runner's environment says; chosen before any
// test starts the display server.
const bool kQtBackendChosen = [] {
	setenv("KIT_BACKEND", "qt", 1);
	setenv("QT_QPA_PLATFORM", "offscreen", 1);
	return true;
}();

using kit::qt::QtServer;
using kit::qt::QtWindow;
using kit::testing::Desktop;

// Codes of the messages that the menu items and the text field send; the tests count them in the
// recorder.
const uint32 kOpen = FourCC("opfl");
const uint32 kDelete = FourCC("dlfl");
const uint32 kEntered = FourCC("TXen");
const uint32 kEdited = FourCC("TXmd");

// A menu's text as the user reads it: without the mark of its underlined letter.
QString plain(const QString& text)
{
	// The shortcut follows a tab, so "&Open...\tCtrl+O" becomes "&Open..." and then "Open...". A
	// doubled mark stands for a real ampersand: it is parked as character 1 while single marks are
	// removed, so "R&&D" comes out as "R&D".
	QString unmarked = text.section('\t', 0, 0);
	unmarked.replace("&&", QString(QChar(1))).remove('&').replace(QChar(1), '&');
	return unmarked;
}

// Runs the Qt loop on this (main) thread until the condition holds or ten seconds pass.
bool pump_until(QtServer* server, const std::function<bool()>& condition,
	bigtime_t timeout = Desktop::kTimeout)
{
	// The condition is tested before the deadline, so one that already holds succeeds without
	// turning the loop. Qt's widgets belong to this thread, and a change made in the kit shows in
	// them only while the loop runs.
	bigtime_t deadline = system_time() + timeout;
	while (!condition()) {
		if (system_time() > deadline)
			return false;
		server->ProcessEvents(10000);
	}
	return true;
}

class ExtensionsWindow : public BWindow {
public:
	ExtensionsWindow()
		: BWindow(BRect(100, 100, 400, 300), "Extensions", B_TITLED_WINDOW, 0)
	{
	}
	void MenusBeginning() override
	{
		std::lock_guard lock(mutex);
		beginnings++;
	}
	void MessageReceived(BMessage* message) override
	{
		if (message->what == B_SIMPLE_DATA) {
			std::lock_guard lock(mutex);
			// Keeps a copy and returns, so a drop does not go on to BWindow.
			drops.push_back(*message);
			return;
		}
		BWindow::MessageReceived(message);
	}
	// Guards drops and beginnings, which the window's thread writes and the test's thread reads.
	std::mutex mutex;
	std::vector<BMessage> drops;
	int32 beginnings = 0;
};

// Opens a pop-up menu on a click, on the window's thread.
class PopUpView : public BView {
public:
	explicit PopUpView(BRect frame) : BView(frame, "popup", B_FOLLOW_NONE, B_WILL_DRAW)
	{
		menu.AddItem(new BMenuItem("Unarch Selection", new BMessage(FourCC("dbcl"))));
		menu.AddItem(new BMenuItem("Delete Selection", new BMessage(kDelete)));
	}
	void MouseDown(BPoint where) override
	{
		// Go takes screen coordinates and returns only when the menu is closed: with the picked
		// item, or null when it was dismissed.
		BMenuItem* item = menu.Go(ConvertToScreen(where));
		// Taken after Go, not before: the test polls result under this mutex on the thread that
		// runs the Qt loop, and would block that loop if the mutex were held while the menu is
		// open.
		std::lock_guard lock(mutex);
		result = item != nullptr ? item->Label() : "none";
	}
	BPopUpMenu menu{"ContextMenu", false, false};
	std::mutex mutex;
	std::string result;
};

// Shows one kit window with a menu bar, a view with a tooltip, a view with a pop-up menu and a
// text field. The tests send Qt events to its native widget and look at what reaches the kit, or
// change the kit and pump the loop until the widget follows. The desktop member is built before
// SetUp runs, so a display server is there to be looked up.
class ExtensionsQtTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		// Null when another backend is installed. The assertion then leaves SetUp early with
		// window and recorder still null, which is why TearDown tests each pointer.
		server = dynamic_cast<QtServer*>(kit::installed_display_server());
		ASSERT_NE(server, nullptr) << "these tests need KIT_BACKEND=qt";
		recorder = new test::Recorder;
		window = new ExtensionsWindow;
		BMenuBar* bar = new BMenuBar(BRect(0, 0, 300, 15), "menubar");
		BMenu* file = new BMenu("File");
		file->AddItem(new BMenuItem("Open...", new BMessage(kOpen), 'O'));
		file->AddItem(closeItem = new BMenuItem("Close", new BMessage(FourCC("clfl")), 'C'));
		// Starts disabled, so tests can check that its shortcut is dead and that enabling it later
		// reaches the native menu.
		closeItem->SetEnabled(false);
		// Applies to the items already in the menu, so it comes after both AddItem calls.
		file->SetTargetForItems(recorder);
		bar->AddItem(file);
		window->AddChild(bar);
		tipped = new BView(BRect(20, 40, 90, 90), "bt0", B_FOLLOW_NONE, B_WILL_DRAW);
		window->AddChild(tipped);
		helper.SetHelp(tipped, "Create new file");
		popUp = new PopUpView(BRect(120, 40, 200, 90));
		window->AddChild(popUp);
		field = new BTextControl(BRect(20, 110, 280, 130), "name", "Name:", "photos",
			new BMessage(kEntered));
		// Enter sends kEntered and each edit sends kEdited, both to the recorder.
		field->SetTarget(recorder);
		field->SetModificationMessage(new BMessage(kEdited));
		window->AddChild(field);
		window->Show();
		// The native menu bar appears only after the Qt loop has run. Tests use QtMenuBar()
		// without a null check and rely on this wait.
		ASSERT_TRUE(pump_until(server, [&] { return QtMenuBar() != nullptr; }));
	}

	void TearDown() override
	{
		if (window != nullptr) {
			// Quit needs the window locked and frees it along with its views, so no Unlock follows
			// and closeItem, tipped, popUp and field are dead afterwards.
			window->Lock();
			window->Quit();
		}
		// Goes after the window, whose menu items and text field send to it.
		if (recorder != nullptr)
			test::Recorder::Dispose(recorder);
		if (server != nullptr)
			server->ProcessEvents(10000);
	}

	// Null as long as the kit window has no native widget.
	QtWindow* Widget() { return server->WindowFor(window->Token()); }

	QMenuBar* QtMenuBar()
	{
		QtWindow* widget = Widget();
		return widget != nullptr ? widget->findChild<QMenuBar*>() : nullptr;
	}

	// Searches the live menus by plain text on every call, so callers see the present action even
	// if an update replaced it. Gives null when nothing matches; the menu bar itself must exist.
	QAction* MenuAction(const char* menu, const char* item)
	{
		for (QAction* top : QtMenuBar()->actions()) {
			if (top->menu() == nullptr || plain(top->text()) != menu)
				continue;
			for (QAction* action : top->menu()->actions()) {
				if (plain(action->text()) == item)
					return action;
			}
		}
		return nullptr;
	}

	// Waits for the kit's loopers while the Qt loop keeps running.
	bool Settle()
	{
		// The turn of the loop comes first, so that Qt events already queued get to the kit before
		// its loopers are waited for.
		server->ProcessEvents(10000);
		return desktop.WaitIdle();
	}

	Desktop desktop;
	QtServer* server = nullptr;
	BubbleHelper helper;
	test::Recorder* recorder = nullptr;
	ExtensionsWindow* window = nullptr;
	BMenuItem* closeItem = nullptr;
	BView* tipped = nullptr;
	PopUpView* popUp = nullptr;
	BTextControl* field = nullptr;
};

}

TEST_F(ExtensionsQtTest, NativeMenuShowsTheKitItemsAndAPickReachesTheItem)
{
	QAction* open = MenuAction("File", "Open...");
	ASSERT_NE(open, nullptr);
	EXPECT_TRUE(open->isEnabled());
	// The item was given only 'O'; the backend adds the modifier to the text.
	EXPECT_TRUE(open->text().contains("Ctrl+O"));
	QAction* close = MenuAction("File", "Close");
	ASSERT_NE(close, nullptr);
	EXPECT_FALSE(close->isEnabled());

	open->trigger();
	ASSERT_TRUE(Settle());
	EXPECT_EQ(recorder->Count(kOpen), 1);
	// Counts messages of every kind, so the pick sent nothing besides kOpen.
	EXPECT_EQ(recorder->Messages().size(), 1u);

	// A change in the kit reaches the native menu.
	window->Lock();
	closeItem->SetEnabled(true);
	window->Unlock();
	// The update arrives on a later turn of the loop, so the action is looked up anew each time
	// and a missing one counts as not yet.
	ASSERT_TRUE(pump_until(server, [&] {
		QAction* action = MenuAction("File", "Close");
		return action != nullptr && action->isEnabled();
	}));
}

TEST_F(ExtensionsQtTest, TheKeyboardOpensTheMenuWhoseLetterIsUnderlined)
{
	QMenuBar* bar = QtMenuBar();
	ASSERT_EQ(bar->actions().size(), 1);
	QAction* fileAction = bar->actions()[0];
	// The kit's label is plain "File"; the mark before F comes from the backend and makes F the
	// letter that Alt opens the menu with.
	EXPECT_EQ(fileAction->text(), "&File");
	EXPECT_TRUE(MenuAction("File", "Open...")->text().startsWith("&Open..."));
	QMenu* file = fileAction->menu();
	ASSERT_NE(file, nullptr);

	// sendEvent returns before the menu has to be open, hence the pumping for both opening and
	// closing.
	QKeyEvent f10(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
	QApplication::sendEvent(Widget(), &f10);
	ASSERT_TRUE(pump_until(server, [&] { return file->isVisible(); }));
	file->close();
	ASSERT_TRUE(pump_until(server, [&] { return !file->isVisible(); }));

	// Alt and the letter is not Qt's own shortcut: the window takes it as a key, for the kit.
	QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_F, Qt::AltModifier, "f");
	// A Qt event starts out accepted. Clearing that first means the check below passes only if the
	// window accepted it itself.
	override.ignore();
	QApplication::sendEvent(Widget(), &override);
	EXPECT_TRUE(override.isAccepted());
	QKeyEvent altF(QEvent::KeyPress, Qt::Key_F, Qt::AltModifier, "f");
	QApplication::sendEvent(Widget(), &altF);
	ASSERT_TRUE(pump_until(server, [&] { return file->isVisible(); }));
	file->close();
	// Ctrl shortcuts stay as they were.
	QKeyEvent ctrl(QEvent::ShortcutOverride, Qt::Key_O, Qt::ControlModifier);
	ctrl.ignore();
	QApplication::sendEvent(Widget(), &ctrl);
	EXPECT_FALSE(ctrl.isAccepted());
}

TEST_F(ExtensionsQtTest, OpenMenuTellsTheWindowAndFollowsChangesWithoutClosing)
{
	// "Open..." has no submenu, so its parent is the QMenu that holds it. Were it a submenu, this
	// would give null and the assertion would stop the test.
	QMenu* file = MenuAction("File", "Open...")->menu() == nullptr
		? qobject_cast<QMenu*>(MenuAction("File", "Open...")->parent()) : nullptr;
	ASSERT_NE(file, nullptr);
	file->popup(QPoint(0, 0));
	ASSERT_TRUE(Settle());
	{
		std::lock_guard lock(window->mutex);
		// One opening makes exactly one MenusBeginning call.
		EXPECT_EQ(window->beginnings, 1);
	}
	window->Lock();
	closeItem->SetEnabled(true);
	window->Unlock();
	ASSERT_TRUE(pump_until(server, [&] { return MenuAction("File", "Close")->isEnabled(); }));
	// The change was made in place: the menu stays open and "Open..." still belongs to the same
	// QMenu.
	EXPECT_TRUE(file->isVisible());
	EXPECT_EQ(MenuAction("File", "Open...")->parent(), file);
	file->close();
}

TEST_F(ExtensionsQtTest, ShortcutTypedIntoTheWindowReachesTheItemOnce)
{
	// With Ctrl held a letter's text is its control character: O is 0x4f, and its low five bits
	// are 0x0f. C, 0x43, gives 0x03 in the same way.
	QKeyEvent press(QEvent::KeyPress, Qt::Key_O, Qt::ControlModifier, QString(QChar(0x0f)));
	QApplication::sendEvent(Widget(), &press);
	QKeyEvent release(QEvent::KeyRelease, Qt::Key_O, Qt::ControlModifier, QString(QChar(0x0f)));
	QApplication::sendEvent(Widget(), &release);
	ASSERT_TRUE(Settle());
	// Exactly one, so the key is not handled once by Qt's shortcut and again by the kit.
	EXPECT_EQ(recorder->Count(kOpen), 1);

	// The disabled item's shortcut does nothing.
	QKeyEvent closeKey(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QString(QChar(0x03)));
	QApplication::sendEvent(Widget(), &closeKey);
	ASSERT_TRUE(Settle());
	EXPECT_EQ(recorder->Messages().size(), 1u);
}

TEST_F(ExtensionsQtTest, KeysTypedIntoTheQtWindowEditTheFocusedTextField)
{
	window->Lock();
	field->MakeFocus(true);
	// "photos" has six characters, so an empty selection at 6 puts the caret at its end.
	field->TextView()->Select(6, 6);
	window->Unlock();
	for (const char* text : {".", "z", "i", "p"}) {
		// The key code is unknown on purpose: the character can come only from the event's text.
		QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(text));
		QApplication::sendEvent(Widget(), &key);
	}
	QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString("\r"));
	QApplication::sendEvent(Widget(), &enter);
	ASSERT_TRUE(Settle());
	window->Lock();
	std::string text = field->Text();
	window->Unlock();
	EXPECT_EQ(text, "photos.zip");
	EXPECT_EQ(recorder->Count(kEntered), 1);
}

TEST_F(ExtensionsQtTest, FocusedTextFieldIsEditedInANativeLineEditWhoseChangesReachTheKit)
{
	window->Lock();
	field->MakeFocus(true);
	window->Unlock();
	QLineEdit* edit = nullptr;
	ASSERT_TRUE(pump_until(server, [&] {
		// Focus was set in the kit, so the line edit turns up on some later turn of the loop;
		// until then the search gives null or a hidden one.
		edit = Widget()->findChild<QLineEdit*>();
		return edit != nullptr && edit->isVisible();
	}));
	EXPECT_EQ(edit->text(), "photos");
	window->Lock();
	BRect frame = field->TextView()->ConvertToWindow(field->TextView()->Bounds());
	window->Unlock();
	// A kit rectangle includes both edges: from 10 to 19 its Width() is 9 but it covers 10 pixels,
	// so Qt's size is one more each way.
	EXPECT_EQ(edit->geometry(), QRect(int(frame.left), int(frame.top), int(frame.Width()) + 1,
		int(frame.Height()) + 1));

	// Moves the cursor behind "photos" without selecting, so typing appends and replaces nothing.
	edit->end(false);
	for (const char* text : {".", "z", "i", "p"}) {
		QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(text));
		QApplication::sendEvent(edit, &key);
	}
	QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString("\r"));
	QApplication::sendEvent(edit, &enter);
	ASSERT_TRUE(Settle());
	window->Lock();
	std::string text = field->Text();
	window->Unlock();
	EXPECT_EQ(text, "photos.zip");
	// One for each of the four characters; Enter adds none.
	EXPECT_EQ(recorder->Count(kEdited), 4);
	EXPECT_EQ(recorder->Count(kEntered), 1);

	// The program's own change shows in the line edit; leaving the field ends the edit.
	window->Lock();
	field->SetText("archive.zip");
	tipped->MakeFocus(true);
	window->Unlock();
	ASSERT_TRUE(pump_until(server, [&] { return !edit->isVisible(); }));
	// The line edit is hidden rather than destroyed when the field loses focus, so it can still be
	// read here.
	EXPECT_EQ(edit->text(), "archive.zip");
}

TEST_F(ExtensionsQtTest, ToolTipShownForAViewIsItsRegisteredText)
{
	// Inside the tipped view, which spans 20 to 90 across and 40 to 90 down in the window.
	QPoint inside(50, 60);
	QHelpEvent help(QEvent::ToolTip, inside, Widget()->mapToGlobal(inside));
	QApplication::sendEvent(Widget(), &help);
	ASSERT_TRUE(pump_until(server, [] { return QToolTip::isVisible(); }));
	EXPECT_EQ(QToolTip::text(), "Create new file");

	// Over a view without a text the tip goes (Qt hides it after a short delay, and would
	// hide a shown one only after ten seconds).
	QPoint outside(250, 180);
	// Right of the pop-up view, which ends at 200, and below the text field, which ends at 130.
	QHelpEvent none(QEvent::ToolTip, outside, Widget()->mapToGlobal(outside));
	QApplication::sendEvent(Widget(), &none);
	// Three seconds, well under Qt's ten, so a tip that merely ran out of time would fail this.
	EXPECT_TRUE(pump_until(server, [] { return !QToolTip::isVisible(); }, 3000000));
}

TEST_F(ExtensionsQtTest, DropOfTwoFileUrlsBecomesOneMessageWithTwoRefs)
{
	ScratchFolder scratch;
	std::string dir = scratch.Path();
	std::ofstream(dir + "/one.zip") << "1";
	std::ofstream(dir + "/two.zip") << "2";
	QMimeData data;
	// Two local files and one web address. Only the local ones can become refs, so index 2 has to
	// be missing from the message.
	data.setUrls({QUrl::fromLocalFile(QString::fromStdString(dir + "/one.zip")),
		QUrl::fromLocalFile(QString::fromStdString(dir + "/two.zip")),
		QUrl("https://example.invalid/three.zip")});
	QDragEnterEvent enter(QPoint(50, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
	// As in a real drag, the window must accept the data on entry before the drop is sent.
	QApplication::sendEvent(Widget(), &enter);
	EXPECT_TRUE(enter.isAccepted());
	QDropEvent drop(QPointF(50, 60), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
	QApplication::sendEvent(Widget(), &drop);
	ASSERT_TRUE(Settle());

	std::vector<BMessage> drops;
	{
		std::lock_guard lock(window->mutex);
		drops = window->drops;
	}
	ASSERT_EQ(drops.size(), 1u);
	entry_ref ref;
	ASSERT_EQ(drops[0].FindRef("refs", 0, &ref), B_OK);
	EXPECT_EQ(ref.Path(), dir + "/one.zip");
	ASSERT_EQ(drops[0].FindRef("refs", 1, &ref), B_OK);
	EXPECT_EQ(ref.Path(), dir + "/two.zip");
	EXPECT_NE(drops[0].FindRef("refs", 2, &ref), B_OK);
	unlink((dir + "/one.zip").c_str());
	unlink((dir + "/two.zip").c_str());
	rmdir(dir.c_str());
}

TEST_F(ExtensionsQtTest, PopUpMenuPickAndDismissalAnswerGo)
{
	struct Case {
		const char* pick;   // null: dismiss
		const char* result;
	} cases[] = {{"Delete Selection", "Delete Selection"}, {nullptr, "none"}};
	for (const Case& c : cases) {
		{
			std::lock_guard lock(popUp->mutex);
			// Cleared before each click; otherwise the second round would find "Delete Selection"
			// from the first and stop waiting at once.
			popUp->result.clear();
		}
		// The click leaves the window's thread inside menu.Go, while this thread turns the Qt loop
		// until the pop-up is on screen.
		desktop.ClickAt(popUp, BPoint(10, 10));
		QMenu* menu = nullptr;
		ASSERT_TRUE(pump_until(server, [&] {
			menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
			return menu != nullptr;
		}));
		EXPECT_EQ(menu->objectName(), "ContextMenu");
		if (c.pick != nullptr) {
			QAction* target = nullptr;
			for (QAction* action : menu->actions()) {
				if (plain(action->text()) == c.pick)
					target = action;
			}
			ASSERT_NE(target, nullptr);
			// The pick is made with a real press and release at the middle of the item, in the
			// menu's own coordinates.
			QPointF centre = menu->actionGeometry(target).center();
			QMouseEvent press(QEvent::MouseButtonPress, centre, menu->mapToGlobal(centre),
				Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
			QApplication::sendEvent(menu, &press);
			QMouseEvent release(QEvent::MouseButtonRelease, centre, menu->mapToGlobal(centre),
				Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
			QApplication::sendEvent(menu, &release);
		} else {
			menu->close();
		}
		ASSERT_TRUE(pump_until(server, [&] {
			std::lock_guard lock(popUp->mutex);
			return !popUp->result.empty();
		}));
		std::lock_guard lock(popUp->mutex);
		EXPECT_EQ(popUp->result, c.result);
	}
	// A pick is answered through Go's return value alone; the item's kDelete message does not come
	// to the recorder.
	EXPECT_TRUE(recorder->Messages().empty());
}
