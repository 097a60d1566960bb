#pragma once
// Names kept in ascending byte order without duplicates, searched by bisection. The list
// owns a copy of every name it holds. Not locked: one thread at a time.

#include "kit/support/List.h"
#include "kit/support/String.h"

class StrList : public BList {
public:
	StrList() : BList(20) {}
	~StrList() override { LimpiaLista(); }
	StrList(const StrList&) = delete;
	StrList& operator=(const StrList&) = delete;

	// Inserts a copy at its place; nothing when an equal name is there.
	void Inserta(const BString* name);
	// Inserts each name of a list of BString*, front first; the given list keeps its items.
	void Inserta(const BList* names);
	virtual bool HasItem(const BString* name) const { return ItemPos(name) >= 0; }
	int32 ItemPos(const BString* name) const;
	void Borra(const BString* name);
	// Removes the first name whose last path component equals the given one.
	void BorraEspecial(const BString* name);
	void LimpiaLista();
	// Removes the first count names; returns how many are left.
	int32 LimpiaLista(int32 count);
	virtual void SortItems();
	void Show() const;

	const BString* StringAt(int32 index) const
	{
		return static_cast<const BString*>(ItemAt(index));
	}

	// The last path component, keeping a trailing slash: a/b/ gives b/, a/c.txt gives c.txt.
	static void DameNombreSinPath(BString* path);
	static int comp(const void* a, const void* b);

private:
	// Where the name is (found) or belongs (not found).
	int32 Search(const BString& name, bool* found) const;
};
