/*
 * Tells from the name of a compression method whether a given unzip can extract it. A fixed table
 * says whether the method is always supported or depends on a build option; for the latter, the
 * option is looked up in the version text that the object keeps. A method that is not in the table
 * counts as unsupported.
 */
#include "archive/UnzipMethods.h"

namespace {

struct MethodForm {
	const char* form;
	bool prefix;  // "Defl:" stands for "Defl:N", "Defl:X" ...
	MethodSupport support;
	// A leading "!" turns the test round: the method is there when the version text does not list
	// the option.
	const char* option;
};

const MethodForm kForms[] = {
	{"Stored", false, MethodSupport::kAlways, ""},
	{"Defl:", true, MethodSupport::kAlways, ""},
	{"Implode", false, MethodSupport::kAlways, ""},
	{"Shrunk", false, MethodSupport::kIfBuilt, "USE_UNSHRINK"},
	// Reducing is left out of the default build, which says so.
	{"Reduce", true, MethodSupport::kIfBuilt, "!COPYRIGHT_CLEAN"},
	{"Def64", true, MethodSupport::kIfBuilt, "USE_DEFLATE64"},
	{"BZip2", false, MethodSupport::kIfBuilt, "USE_BZIP2"},
	{"LZMA", false, MethodSupport::kIfBuilt, "LZMA_SUPPORT"},
	{"PPMd", false, MethodSupport::kIfBuilt, "PPMD_SUPPORT"},
};

const MethodForm* FormOf(std::string_view method)
{
	for (const MethodForm& form : kForms) {
		std::string_view text(form.form);
		// A prefix form accepts whatever follows it, while the others must equal the whole name.
		// "Def64" does not begin with "Defl:", so the order of these two rows does not matter.
		if (form.prefix ? method.substr(0, text.size()) == text : method == text)
			return &form;
	}
	return nullptr;
}

}

MethodSupport SupportOf(std::string_view method)
{
	const MethodForm* form = FormOf(method);
	return form ? form->support : MethodSupport::kNever;
}

const char* MethodOption(std::string_view method)
{
	const MethodForm* form = FormOf(method);
	return form ? form->option : "";
}

UnzipAbilities::UnzipAbilities(std::string_view versionText)
	: fText(versionText)
{
}

bool UnzipAbilities::HasOption(std::string_view option) const
{
	// Each option stands at the start of a line of its own, after blanks:
	//         USE_BZIP2 (PKZIP 4.6+, using bzip2 lib version 1.0.8, 13-Jul-2019)
	std::string_view text(fText);
	for (size_t start = 0; start < text.size();) {
		size_t end = text.find('\n', start);
		if (end == std::string_view::npos)
			end = text.size();
		std::string_view line = text.substr(start, end - start);
		// Moved on before the blank-line test below, whose continue would otherwise read the same
		// line for ever.
		start = end + 1;
		size_t first = line.find_first_not_of(" \t");
		if (first == std::string_view::npos)
			continue;
		line.remove_prefix(first);
		// The option must be followed by a blank, a carriage return or the line's end, so that a
		// longer option which merely begins with the same letters does not match.
		if (line.substr(0, option.size()) == option
			&& (line.size() == option.size() || line[option.size()] == ' '
				|| line[option.size()] == '\r'))
			return true;
	}
	return false;
}

bool UnzipAbilities::Extracts(std::string_view method) const
{
	switch (SupportOf(method)) {
		case MethodSupport::kAlways:
			return true;
		case MethodSupport::kNever:
			return false;
		case MethodSupport::kIfBuilt:
			break;
	}
	std::string_view option = MethodOption(method);
	if (!option.empty() && option.front() == '!')
		return !HasOption(option.substr(1));
	return HasOption(option);
}
