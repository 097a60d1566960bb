// The secret buffer: what it holds, that it is wiped, and that it leaves nothing behind.

#include <gtest/gtest.h>

#include <string>

#include "kit/support/SecretBuffer.h"

namespace {

int gReleased = 0;
bool gReleasedZeroes = true;

void CheckReleased(const char* page, size_t length)
{
	gReleased++;
	for (size_t i = 0; i < length; i++)
		if (page[i] != 0)
			gReleasedZeroes = false;
}

std::string Text(const SecretBuffer& secret)
{
	return secret.Data() ? std::string(secret.Data(), secret.Size()) : std::string();
}

}

TEST(SecretBuffer, HoldsAssignsAppendsAndCompares)
{
	SecretBuffer a, b;
	EXPECT_TRUE(a.IsEmpty());
	EXPECT_TRUE(a.Assign("s3cret", 6));
	EXPECT_EQ(Text(a), "s3cret");
	for (char c : std::string("s3cre"))
		EXPECT_TRUE(b.Append(c));
	EXPECT_FALSE(a.Equals(b));
	EXPECT_TRUE(b.Append('t'));
	EXPECT_TRUE(a.Equals(b));
	EXPECT_TRUE(b.Assign("s3creT", 6));
	EXPECT_FALSE(a.Equals(b));
	// Too long for it: refused, and nothing of the old secret stays.
	std::string longer(SecretBuffer::kCapacity + 1, 'x');
	EXPECT_FALSE(b.Assign(longer.data(), longer.size()));
	EXPECT_TRUE(b.IsEmpty());
	SecretBuffer c(std::move(a));
	EXPECT_EQ(Text(c), "s3cret");
	EXPECT_TRUE(a.IsEmpty());
	EXPECT_EQ(a.Data(), nullptr);
}

TEST(SecretBuffer, WipesWhatItHeldAndGivesBackZeroedPages)
{
	SecretBuffer::SetReleaseHook(CheckReleased);
	gReleased = 0;
	gReleasedZeroes = true;
	size_t before = SecretBuffer::LivePages();
	{
		SecretBuffer secret;
		ASSERT_TRUE(secret.Assign("hunter2", 7));
		EXPECT_EQ(SecretBuffer::LivePages(), before + 1);
		const char* page = secret.Data();
		secret.Wipe();
		EXPECT_TRUE(secret.IsEmpty());
		// The same page, all zeroes now.
		EXPECT_EQ(std::string(page, 7), std::string(7, '\0'));
		ASSERT_TRUE(secret.Assign("again", 5));
		SecretBuffer moved;
		ASSERT_TRUE(moved.Assign("other", 5));
		// Taking another's page gives its own back first.
		moved = std::move(secret);
		EXPECT_EQ(gReleased, 1);
		EXPECT_EQ(Text(moved), "again");
	}
	EXPECT_EQ(gReleased, 2);
	EXPECT_TRUE(gReleasedZeroes);
	EXPECT_EQ(SecretBuffer::LivePages(), before);
	SecretBuffer::SetReleaseHook(nullptr);
}
