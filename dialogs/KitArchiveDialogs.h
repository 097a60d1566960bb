#pragma once
// The program's own way for the archive engine to ask and to tell: the question window and
// the kit's alerts. The program installs one with SetDefaultArchiveDialogs (or hands it to
// each handler) before the first operation; both calls block the engine's thread that makes
// them, never a window's.

#include "archive/ArchiveDialogs.h"

class KitArchiveDialogs final : public ArchiveDialogs {
public:
	int32 Ask(const std::string& question) override;
	// Centred over the owner's window when it is one that is still there.
	int32 AskOver(const BMessenger& owner, const std::string& question) override;
	void Alert(AlertKind kind, const std::string& text) override;
	bool AskPassword(const PasswordQuestion& question, SecretBuffer* password) override;
};
