/*
 * Holds the defaults and types of the boolean settings in one table and handles the folder keys by
 * hand. Seeding and type lookup both walk the table, so a boolean added there gets both.
 */
#include "prefs/PrefDefaults.h"

#include <cstring>

#include "kit/app/Message.h"
#include "kit/storage/FindDirectory.h"
#include "kit/storage/Path.h"

namespace {

struct BoolKey {
	const char* name;
	bool value;
};

const BoolKey kBoolKeys[] = {
	{kPrefJunkPath, false},
	{kPrefJunkFile, false},
	{kPrefOpenFolder, false},
	{kPrefUseSameFolder, true},
	{kPrefJunkPathComp, false},
	{kPrefMakeOld, true},
	{kPrefDelFiles, false},
	{kPrefAddDirs, false},
	{kPrefFreshen, false},
	{kPrefStoreFullPaths, false},
};

}

entry_ref DefaultExtrDir()
{
	BPath home;
	entry_ref ref;
	if (find_directory(B_USER_DIRECTORY, &home) != B_OK
		|| get_ref_for_path(home.Path(), &ref) != B_OK)
		get_ref_for_path("/", &ref);
	return ref;
}

void SeedDefaults(BMessage* store)
{
	for (const BoolKey& key : kBoolKeys) {
		// Any type counts as present, so a key held with the wrong type gets no second item.
		if (!store->HasData(key.name, B_ANY_TYPE))
			store->AddBool(key.name, key.value);
	}
	if (!store->HasData(kPrefExtrDir, B_ANY_TYPE)) {
		entry_ref home = DefaultExtrDir();
		store->AddRef(kPrefExtrDir, &home);
	}
}

type_code PrefKeyType(const char* name)
{
	if (name == nullptr)
		return 0;
	for (const BoolKey& key : kBoolKeys) {
		if (strcmp(key.name, name) == 0)
			return B_BOOL_TYPE;
	}
	// The last extraction folder has a type here though seeding never adds it.
	return strcmp(name, kPrefExtrDir) == 0 || strcmp(name, kPrefLastExtrDir) == 0
		? type_code(B_REF_TYPE) : 0;
}
