#pragma once
// The program's own way of asking: the question window and the kit's alerts.

#include "archive/ArchiveDialogs.h"

class KitArchiveDialogs final : public ArchiveDialogs {
public:
	int32 Ask(const std::string& question) override;
	void Alert(AlertKind kind, const std::string& text) override;
};
