#pragma once
// The question window's content: a grey band down the left edge, the OverFile picture (a
// hammer beside a document) over it, and the question text, wrapped, beside them. Lives in
// its MiDial window and is deleted with it.

#include <memory>

#include "kit/interface/View.h"

class BBitmap;
class BTextView;

class MiDialView final : public BView {
public:
	MiDialView(BRect frame, const char* text);
	~MiDialView() override;

	void Draw(BRect updateRect) override;

	BTextView* TextView() const { return textView; }
	const BBitmap* Icon() const { return icon.get(); }

private:
	std::unique_ptr<BBitmap> icon;
	BTextView* textView;
};
