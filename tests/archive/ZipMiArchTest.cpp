// The handler's own state: defaults, options, pending names, messages it ignores.

#include <gtest/gtest.h>

#include "archive/ZipMiArch.h"
#include "runner/MessageCodes.h"

TEST(ZipMiArch, StartsWithTheDocumentedOptions)
{
	ZipMiArch handler(nullptr);
	EXPECT_STREQ(handler.Name(), "arch");
	EXPECT_STREQ(handler.getName(), "");
	EXPECT_TRUE(handler.GetMakeOld());
	EXPECT_TRUE(handler.GetAddDirs());
	EXPECT_FALSE(handler.GetJunkPath());
	EXPECT_FALSE(handler.GetDelFiles());
	EXPECT_FALSE(handler.GetFreshen());
	EXPECT_FALSE(handler.junkPath());
	EXPECT_FALSE(handler.openFolder());
	EXPECT_FALSE(handler.isCanceled());
	EXPECT_FALSE(handler.AlertShown());
	EXPECT_EQ(handler.setOptions(false, true, false), 2);
	testing::internal::CaptureStdout();
	handler.SetJunkPath(true);
	handler.SetJunkPath(false);
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "junk = 1\njunk = 0\n");
}

TEST(ZipMiArch, IgnoresMessagesThatAreNotItsLines)
{
	ZipMiArch handler(nullptr);
	for (uint32 code : {FourCC("btnm"), kMsgUnusedOutput, FourCC("zzzz")}) {
		BMessage message(code);
		message.AddString(kLineField, "  inflating: x\n");
		handler.MessageReceived(&message);
	}
	EXPECT_FALSE(handler.isCanceled());
	EXPECT_TRUE(handler.EntryNames().IsEmpty());
}

TEST(ZipMiArch, KeepsOnePendingCopyOfEachName)
{
	ZipMiArch handler(nullptr);
	BString a("dir/a.txt"), b("b.txt");
	handler.AddItemLista(&a);
	handler.AddItemLista(&a);
	BList more;
	more.AddItem(new BString("dir/a.txt"));
	more.AddItem(new BString("c.txt"));
	more.AddItem(new BString(b));
	handler.AddItemLista(&more);
	EXPECT_TRUE(more.IsEmpty());
	const StrList& pending = handler.PendingNames();
	ASSERT_EQ(pending.CountItems(), 3);
	EXPECT_STREQ(pending.StringAt(0)->String(), "b.txt");
	EXPECT_STREQ(pending.StringAt(1)->String(), "c.txt");
	EXPECT_STREQ(pending.StringAt(2)->String(), "dir/a.txt");
	BList list;
	int one = 1, two = 2, three = 3;
	list.AddItem(&one);
	list.AddItem(&two);
	list.AddItem(&three);
	EXPECT_EQ(ZipMiArch::LimpiaLista(&list, 2), 1);
	ZipMiArch::LimpiaLista(&list);
	EXPECT_TRUE(list.IsEmpty());
}
