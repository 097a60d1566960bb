/*
 * Drags a slider and steps it by key in a shown window, then checks its value, the messages a
 * recorder gets and what it draws. Two messages matter: one follows the value during a drag, the
 * other comes once at the end if the value differs from the start. The helpers lock the window by
 * themselves, and the recorder is read after the desktop has gone idle.
 */
#include "kit/interface/Slider.h"

#include <gtest/gtest.h>

#include "kit/interface/Window.h"
#include "kit/testing/Desktop.h"
#include "tests/kit/interface/InterfaceTestSupport.h"

namespace {

using kit::testing::Desktop;

const uint32 kLevel = FourCC("SLMV");
const uint32 kMoving = FourCC("SLmd");

class SliderTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		recorder = new test::Recorder;
		window = new BWindow(BRect(100, 100, 340, 220), "Sliders", B_TITLED_WINDOW, 0);
		slider = new BSlider(BRect(20, 20, 200, 45), "_slider_", "Compression Level",
			new BMessage(kLevel), 1, 9, B_TRIANGLE_THUMB);
		slider->SetHashMarks(B_HASH_MARKS_TOP);
		// One mark for each value from 1 to 9; the drawing test counts them as lines.
		slider->SetHashMarkCount(9);
		slider->SetLimitLabels("Min (faster)", "Max (slower)");
		slider->SetBarColor(make_color(0, 110, 170));
		slider->SetModificationMessage(new BMessage(kMoving));
		slider->SetTarget(recorder);
		window->AddChild(slider);
		window->Show();
		ASSERT_NE(desktop.WaitForWindow("Sliders"), nullptr);
	}

	void TearDown() override
	{
		window->Lock();
		window->Quit();
		test::Recorder::Dispose(recorder);
	}

	// A point on the bar at the given share of its length.
	BPoint BarPoint(float share)
	{
		window->Lock();
		BRect bar = slider->BarFrame();
		window->Unlock();
		// A share below 0 or above 1 gives a point beyond the bar's end, which the drag test uses
		// to leave it.
		return BPoint(bar.left + share * bar.Width(), (bar.top + bar.bottom) / 2);
	}

	int32 Value()
	{
		window->Lock();
		int32 value = slider->Value();
		window->Unlock();
		return value;
	}

	Desktop desktop;
	test::Recorder* recorder = nullptr;
	BWindow* window = nullptr;
	BSlider* slider = nullptr;
};

}

TEST_F(SliderTest, DragSendsTheValueAtTheReleasePointOnce)
{
	struct Case {
		float share;
		// With limits 1 and 9, a share of 0.25 gives 1 + 0.25 * 8 = 3. Shares of 1.5 and -0.5 lie
		// off the bar and stop at 9 and 1.
		int32 value;
	} cases[] = {{1.0f, 9}, {0.0f, 1}, {0.25f, 3}, {0.75f, 7}, {1.5f, 9}, {-0.5f, 1}, {0.5f, 5}};
	for (const Case& c : cases) {
		window->Lock();
		slider->SetValue(5);
		// BarPoint locks the window a second time on this thread, which a looper's lock allows as
		// long as each lock is undone.
		EXPECT_EQ(slider->ValueForPoint(BarPoint(c.share)), c.value);
		window->Unlock();
		recorder->Clear();
		desktop.MouseDown(slider, BarPoint(0.5f));
		// The detour to 0.9 makes the value leave 5 in every case. The case that ends at 0.5
		// therefore shows that the release is compared with the start of the drag, not with the
		// last move.
		desktop.MouseMove(slider, BarPoint(0.9f), B_PRIMARY_MOUSE_BUTTON);
		desktop.MouseMove(slider, BarPoint(c.share), B_PRIMARY_MOUSE_BUTTON);
		desktop.MouseUp(slider, BarPoint(c.share));
		ASSERT_TRUE(desktop.WaitIdle());
		EXPECT_EQ(Value(), c.value) << "share " << c.share;
		// Back where it started, the slider sends nothing.
		int32 expected = c.value == 5 ? 0 : 1;
		ASSERT_EQ(recorder->Count(kLevel), expected) << "share " << c.share;
		for (const BMessage& message : recorder->Messages()) {
			EXPECT_EQ(message.GetPointer("source"), slider);
			if (message.what == kLevel) {
				EXPECT_TRUE(message.HasData("when", B_INT64_TYPE));
			}
		}
	}
}

TEST_F(SliderTest, ModificationMessagesFollowTheDrag)
{
	desktop.MouseDown(slider, BarPoint(0.0f));
	desktop.MouseMove(slider, BarPoint(0.5f), B_PRIMARY_MOUSE_BUTTON);
	desktop.MouseMove(slider, BarPoint(1.0f), B_PRIMARY_MOUSE_BUTTON);
	desktop.MouseUp(slider, BarPoint(1.0f));
	ASSERT_TRUE(desktop.WaitIdle());
	std::vector<int32> moving;
	for (const BMessage& message : recorder->Messages()) {
		if (message.what == kMoving)
			moving.push_back(message.GetInt32("be:value", -1));
	}
	// Pressing at the left end sends nothing, as the value is 1 already; each move to a new value
	// sends one, and the release adds none.
	EXPECT_EQ(moving, (std::vector<int32>{5, 9}));
	EXPECT_EQ(recorder->Count(kLevel), 1);
}

TEST_F(SliderTest, KeysStepTheValueAndInvoke)
{
	window->Lock();
	slider->MakeFocus(true);
	window->Unlock();
	struct Case {
		uint32 key;
		int32 value;
	} cases[] = {{B_RIGHT_ARROW, 2}, {B_RIGHT_ARROW, 3}, {B_LEFT_ARROW, 2}, {B_END, 9},
		{B_RIGHT_ARROW, 9}, {B_HOME, 1}};
	// Counts the steps that changed the value. The right arrow at 9 changes nothing and must send
	// nothing, so the six keys make five messages.
	int32 invocations = 0;
	int32 previous = 1;
	for (const Case& c : cases) {
		desktop.TypeKey(window, c.key);
		ASSERT_TRUE(desktop.WaitIdle());
		EXPECT_EQ(Value(), c.value);
		if (c.value != previous)
			invocations++;
		previous = c.value;
		EXPECT_EQ(recorder->Count(kLevel), invocations);
	}
}

TEST_F(SliderTest, DrawsLabelsAndHashMarks)
{
	window->Lock();
	slider->SetValue(5);
	window->Unlock();
	ASSERT_TRUE(desktop.WaitIdle());
	kit::DisplayList list = desktop.DisplayListOf(slider);
	std::vector<std::string> strings;
	int32 lines = 0;
	int32 triangles = 0;
	for (const kit::DrawOp& op : list.ops) {
		if (op.kind == kit::DrawOpKind::DrawString)
			strings.push_back(op.text);
		lines += op.kind == kit::DrawOpKind::StrokeLine ? 1 : 0;
		triangles += op.kind == kit::DrawOpKind::FillTriangle ? 1 : 0;
	}
	// The order is the drawing order as well: the label first, then the two limit labels.
	EXPECT_EQ(strings, (std::vector<std::string>{"Compression Level", "Min (faster)", "Max (slower)"}));
	// The lines are the nine hash marks and the triangle is the thumb, so drawing anything else
	// with these operations breaks the counts.
	EXPECT_EQ(lines, 9);
	EXPECT_EQ(triangles, 1);
	bool barColour = false;
	for (const kit::DrawOp& op : list.ops)
		barColour |= op.color == make_color(0, 110, 170);
	EXPECT_TRUE(barColour);
}

TEST(BSlider, ValueStaysWithinTheLimits)
{
	BSlider slider(BRect(0, 0, 100, 40), "s", nullptr, nullptr, 1, 9);
	EXPECT_EQ(slider.Value(), 1);
	slider.SetValue(12);
	EXPECT_EQ(slider.Value(), 9);
	slider.SetValue(-3);
	EXPECT_EQ(slider.Value(), 1);
	slider.SetPosition(0.5f);
	// The position is a share of the range: 1 + 0.5 * 8 = 5.
	EXPECT_EQ(slider.Value(), 5);
	slider.SetLimits(10, 20);
	// The value 5 lies below the new minimum, so it is raised to 10.
	EXPECT_EQ(slider.Value(), 10);
}
