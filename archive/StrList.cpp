/*
 * Keeps a sorted set of owned strings on a base list that holds bare pointers. Insertion, lookup
 * and removal by full name all go through one bisection, so they rely on the order that comp
 * defines; removal by last path component walks the list instead. Removing a name also deletes its
 * string.
 */
#include "archive/StrList.h"

#include <cstdio>

int32 StrList::Search(const BString& name, bool* found) const
{
	*found = false;
	int32 count = CountItems();
	if (count == 0)
		return 0;
	int order = StringAt(0)->Compare(name);
	if (order >= 0) {
		*found = order == 0;
		return 0;
	}
	order = StringAt(count - 1)->Compare(name);
	if (order <= 0) {
		*found = order == 0;
		return order == 0 ? count - 1 : count;
	}
	// The name now lies strictly between the first and the last. Everything before lo is smaller
	// and the item at hi is greater, so lo ends where the name belongs. With a, c, e and the name
	// b: mid 1 is greater, hi becomes 1; mid 0 is smaller, lo becomes 1, which is returned.
	int32 lo = 0, hi = count - 1;
	while (lo < hi) {
		int32 mid = (lo + hi) / 2;
		order = StringAt(mid)->Compare(name);
		if (order == 0) {
			*found = true;
			return mid;
		}
		if (order > 0)
			hi = mid;
		else
			lo = mid + 1;
	}
	return lo;
}

void StrList::Inserta(const BString* name)
{
	if (name == nullptr)
		return;
	bool found;
	int32 at = Search(*name, &found);
	if (!found)
		AddItem(new BString(*name), at);
}

void StrList::Inserta(const BList* names)
{
	if (names == nullptr)
		return;
	for (int32 i = 0; i < names->CountItems(); i++)
		Inserta(static_cast<const BString*>(names->ItemAt(i)));
}

int32 StrList::ItemPos(const BString* name) const
{
	if (name == nullptr)
		return -1;
	bool found;
	int32 at = Search(*name, &found);
	return found ? at : -1;
}

void StrList::Borra(const BString* name)
{
	int32 at = ItemPos(name);
	if (at >= 0)
		delete static_cast<BString*>(RemoveItem(at));
}

void StrList::BorraEspecial(const BString* name)
{
	if (name == nullptr)
		return;
	// Sorting by full path does not order the last components, so bisection cannot serve here. A
	// trailing slash counts: "b/" matches "a/b/" but not "a/b".
	for (int32 i = 0; i < CountItems(); i++) {
		BString last(*StringAt(i));
		DameNombreSinPath(&last);
		if (last == *name) {
			delete static_cast<BString*>(RemoveItem(i));
			return;
		}
	}
}

void StrList::LimpiaLista()
{
	for (int32 i = 0; i < CountItems(); i++)
		delete static_cast<BString*>(ItemAtFast(i));
	MakeEmpty();
	ReleaseStorage();
}

int32 StrList::LimpiaLista(int32 count)
{
	if (count > CountItems())
		count = CountItems();
	// The strings are deleted while their indexes still hold; the pointers go afterwards in one
	// step. A count of zero or less removes nothing.
	for (int32 i = 0; i < count; i++)
		delete static_cast<BString*>(ItemAtFast(i));
	if (count > 0)
		RemoveItems(0, count);
	return CountItems();
}

void StrList::SortItems()
{
	BList::SortItems(comp);
}

void StrList::Show() const
{
	for (int32 i = 0; i < CountItems(); i++)
		printf("%s\n", StringAt(i)->String());
}

void StrList::DameNombreSinPath(BString* path)
{
	if (path == nullptr || path->IsEmpty())
		return;
	// The slash is set aside so that FindLast meets the one before the last component: "a/b/"
	// becomes "a/b", then "b", then "b/".
	bool trailingSlash = path->ByteAt(path->Length() - 1) == '/';
	if (trailingSlash)
		path->Truncate(path->Length() - 1);
	int32 slash = path->FindLast('/');
	if (slash >= 0)
		path->Remove(0, slash + 1);
	if (trailingSlash)
		path->Append("/");
}

int StrList::comp(const void* a, const void* b)
{
	// The sort passes the addresses of the list's slots, so each argument is a pointer to a string
	// pointer.
	const BString* first = *static_cast<const BString* const*>(a);
	const BString* second = *static_cast<const BString* const*>(b);
	return first->Compare(*second);
}
