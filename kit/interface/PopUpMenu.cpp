/*
 * Shows a menu through the display server and blocks the caller until the reply names the picked
 * item, which is then invoked or marked.
 */
#include "kit/interface/PopUpMenu.h"

#include "kit/interface/MenuItem.h"
#include "kit/interface/MenuModel.h"
#include "kit/interface/ServerExtensions.h"
#include "kit/interface/Window.h"

BPopUpMenu::BPopUpMenu(const char* title, bool radioMode, bool labelFromMarked,
	menu_layout layout)
	: BMenu(title, layout),
	  fLabelFromMarked(labelFromMarked)
{
	SetRadioMode(radioMode);
}

BPopUpMenu::~BPopUpMenu() = default;

BMenuItem* BPopUpMenu::Go(BPoint screenWhere, bool deliversMessage)
{
	if (CountItems() == 0)
		return nullptr;
	BMessage message;
	BMessage model = kit::menu_model(this);
	message.AddMessage("model", &model);
	message.AddPoint("where", screenWhere);
	auto reply = std::make_shared<kit::ServerReply>();
	BWindow* window = Window();
	kit::ExtensionCommand command{kit::kShowPopUpMenu, window != nullptr ? window->Token() : -1,
		Token(), std::move(message), reply};
	kit::server_link()->Send(std::move(command));

	BMessage answer;
	if (!reply->Wait(B_INFINITE_TIMEOUT, &answer))
		return nullptr;
	// An answer without an id gives 0, which names no item because ids start at 1.
	BMenuItem* item = FindItemById(answer.GetInt32("id", 0));
	if (item == nullptr || !item->IsEnabled())
		return nullptr;
	// Invoke marks the item itself in radio mode, so marking is needed here only when no message
	// is delivered.
	if (deliversMessage)
		item->Invoke();
	else if (IsRadioMode())
		item->SetMarked(true);
	return item;
}
