#pragma once
// Every command code the program's objects exchange. The kit's own codes (refs received,
// quit requested, about requested, cancel, simple data, save requested) are in
// kit/app/AppDefs.h and keep the platform's meaning.

#include "kit/support/SupportDefs.h"

// Lines of a child program, dispatched by the command runner on its reader threads. Each
// carries the string field kLineField: a line of standard output, or standard error so far.
const uint32 kMsgListOutput = FourCC("ogfl");     // unzip standard output while listing
const uint32 kMsgListError = FourCC("eofl");      // unzip standard error while listing
const uint32 kMsgAddOutput = FourCC("agfl");      // zip standard output while adding
const uint32 kMsgAddError = FourCC("eafl");       // zip standard error while adding
const uint32 kMsgExtractOutput = FourCC("xgfl");  // unzip standard output while extracting
const uint32 kMsgExtractError = FourCC("exfl");   // unzip standard error; zip while deleting
const uint32 kMsgUnusedOutput = FourCC("uafl");   // no runner is given it; ignored
const uint32 kMsgNotesOutput = FourCC("ntfl");    // zipnote standard output (stored names)
const uint32 kMsgNotesError = FourCC("enfl");     // zipnote standard error
const uint32 kMsgTestOutput = FourCC("tgfl");     // unzip standard output while testing
const uint32 kMsgTestError = FourCC("etfl");      // unzip standard error while testing
const uint32 kMsgOpenOutput = FourCC("oefl");     // unzip standard output opening an entry
const uint32 kMsgVersionOutput = FourCC("vgfl");  // `unzip -v` alone: what it extracts
const uint32 kMsgVersionError = FourCC("evfl");
const uint32 kMsgLocksOutput = FourCC("zifl");    // zipinfo standard output (encryption)
const uint32 kMsgLocksError = FourCC("zefl");     // zipinfo standard error
const uint32 kMsgTerminalText = FourCC("ttfl");   // what a child writes on its terminal
const char* const kLineField = "linea";

// From the archive handler to the main window.
const uint32 kMsgListingLine = FourCC("inls");    // "0" to "8": one entry of the listing
// In "inls" only when the name ("8", the stored one) is shown otherwise: it holds characters
// that show as nothing or as something else, is not UTF-8, or unzip knows it by another form
// (see DisplayName in archive/EntryNames.h).
const char* const kShownNameField = "shown";
// In "inls" (true) only for an entry of a method that unzip does not extract ("1").
const char* const kUnsupportedMethodField = "unsupported";
// In "inls" (true) only for an entry whose stored name could not be read while another
// entry shows the same name: no name given to unzip or zip tells the two apart.
const char* const kNameClashField = "nameclash";
// In "inls" only for an encrypted entry: kLockTraditional for zip's own encryption, which
// unzip reads with the password, kLockAes for AES (method 99), which unzip cannot read.
const char* const kLockedField = "locked";
const int32 kLockTraditional = 1;
const int32 kLockAes = 2;
const uint32 kMsgArchiveChanged = FourCC("uPdT"); // before the archive is listed again
const uint32 kMsgAbortOperation = FourCC("aniq"); // "thread_id" x2, "open" when listing
const char* const kThreadIdField = "thread_id";
const char* const kOpenField = "open";
// After every listing, once its last row was sent: "entries" (int64, the rows sent), "bytes"
// and "packed" (int64, the sums of their lengths and sizes), "largest" and "largest_packed"
// (int64, the largest of each).
const uint32 kMsgListingDone = FourCC("lsdn");
const char* const kEntriesField = "entries";
const char* const kBytesField = "bytes";
const char* const kPackedField = "packed";
const char* const kLargestField = "largest";
const char* const kLargestPackedField = "largest_packed";
// Also in "lsdn": "encrypted" (int64, the entries with a lock of either kind) and "aes"
// (int64, those of them with AES).
const char* const kEncryptedField = "encrypted";
const char* const kAesField = "aes";
// At the end of an extraction, an add or a delete (after its new listing): "operation"
// (int32, kOperation...), "outcome" (int32, kOutcome...), "entries" (int64: files written,
// entries added or removed) and, for an extraction, "folder" (string, the destination).
// An operation the window ended or abandoned ("aniq") sends none.
const uint32 kMsgOperationDone = FourCC("opdn");
const char* const kOperationField = "operation";
const char* const kOutcomeField = "outcome";
const char* const kFolderField = "folder";
enum : int32 {
	kOperationExtract = 1, kOperationAdd = 2, kOperationDelete = 3, kOperationTest = 4,
	kOperationUpdate = 5
};
// Failed: a failure was told in an alert. Stopped: the user stopped it (a question's Cancel).
enum : int32 { kOutcomeDone = 0, kOutcomeFailed = 1, kOutcomeStopped = 2 };

// From the archive handler to the application, relayed to the progress window.
const uint32 kMsgNewProgress = FourCC("nwdl");    // "numfiles", "type", "operation"
const uint32 kMsgProgressStep = FourCC("inbr");   // "nomArch": the text to show
const uint32 kMsgStopAnimation = FourCC("stan");
const uint32 kMsgPlayAnimation = FourCC("plan");
const uint32 kMsgCloseProgress = FourCC("qtdl");
const uint32 kMsgResetProgress = FourCC("rsbr");
const char* const kNumFilesField = "numfiles";
const char* const kTypeField = "type";
const char* const kProgressNameField = "nomArch";
const uint32 kProgressTypeAdding = FourCC("ADTP");
const uint32 kProgressTypeExtracting = FourCC("EXTP");
// "nwdl" names what runs in "operation" (kOperation...) beside the type, since deleting shows
// the extracting pictures: the progress window's title.

// Handled by the progress window; nothing sends them.
const uint32 kMsgHideProgressButton = FourCC("btnm");
const uint32 kMsgHideProgress = FourCC("cldl");

// Commands of the main window: menus, toolbar, the contents list.
const uint32 kMsgCreateArchive = FourCC("crfl");
const uint32 kMsgOpenArchive = FourCC("opfl");
const uint32 kMsgAddFiles = FourCC("adfl");
const uint32 kMsgCloseArchive = FourCC("clfl");
const uint32 kMsgExtract = FourCC("xtfl");
const uint32 kMsgSelectAll = FourCC("sall");
const uint32 kMsgDeselectAll = FourCC("uall");
const uint32 kMsgInvertSelection = FourCC("insl");
const uint32 kMsgShowPreferences = FourCC("SPRF");
const uint32 kMsgExtractSelection = FourCC("dbcl");
const uint32 kMsgDeleteSelection = FourCC("dlfl");
const uint32 kMsgNewWindow = FourCC("NWWD");
// Help "Help", to the application: the manual in the Help window.
const uint32 kMsgShowHelp = FourCC("HLPw");
const uint32 kMsgOperationError = FourCC("erpn");
// From the walk of added folders (app/FolderWalk.h) to the main window, when it has ended.
const uint32 kMsgFilesWalked = FourCC("wlkd");

// From the file panels to the main window.
const uint32 kMsgCurrentDirectory = FourCC("curr");
const uint32 kMsgOverwriteOnExtract = FourCC("oall");
const uint32 kMsgOnlySelected = FourCC("osel");
const uint32 kMsgOverwriteOnAdd = FourCC("oala");
const uint32 kMsgCompressionLevel = FourCC("SLMV");
const uint32 kMsgShowAddDialog = FourCC("ADLG");

// From the preferences window to the main window: the settings were saved.
const uint32 kMsgPreferencesSaved = FourCC("TMPF");

// Inside the preferences window.
const uint32 kMsgPrefsAccept = FourCC("APRS");
const uint32 kMsgPrefsCancel = FourCC("CLRS");
const uint32 kMsgJunkPaths = FourCC("JNPT");
const uint32 kMsgJunkFileAttributes = FourCC("JNFI");
const uint32 kMsgOpenDestination = FourCC("OPFD");
const uint32 kMsgSameDirectory = FourCC("USSM");
const uint32 kMsgUseDirectory = FourCC("USOT");
const uint32 kMsgSelectDirectory = FourCC("SPRS");
const uint32 kMsgJunkDirNames = FourCC("JNPC");
const uint32 kMsgMakeOld = FourCC("MKLD");
const uint32 kMsgDeleteOriginals = FourCC("DLFL");
const uint32 kMsgNoDirEntries = FourCC("ADDR");
const uint32 kMsgUpdateAndAdd = FourCC("UPDF");
const uint32 kMsgFreshen = FourCC("FRES");
const uint32 kMsgStoreFullPaths = FourCC("FLPT");

// Inside the question window. "CLRS" is shared with the preferences window's Cancel: each
// window handles only its own controls' messages.
const uint32 kMsgQuestionYes = FourCC("YPRS");
const uint32 kMsgQuestionNo = FourCC("NPRS");
const uint32 kMsgQuestionCancel = FourCC("CLRS");
const uint32 kMsgApplyToAll = FourCC("pabl");

// With the preference server.
const uint32 kMsgPrefServerLoad = FourCC("load");
const uint32 kMsgPrefServerSave = FourCC("save");
const uint32 kMsgPrefServerUse = FourCC("use ");

// Finding entries: the contents list's filter field.
const uint32 kMsgFilterEdited = FourCC("fltE");   // the field's text changed (to the list)
const uint32 kMsgFilterChanged = FourCC("fltC");  // the rows shown changed (to the window)
const uint32 kMsgFindEntries = FourCC("fltF");    // Edit "Find": the field takes the focus

// Testing the archive: Edit "Test" (to the window), and what the engine found (to the
// window that asked): "entries" and "sound" (int32), one "name" and one "words" (strings)
// per entry that failed, "more" (int32) failures beyond those, "archive" (string) what unzip
// said of the archive as a whole, "status" (int32) unzip's exit status.
const uint32 kMsgTestArchive = FourCC("tstA");
const uint32 kMsgTestResult = FourCC("tstR");

// Opening entries with the desktop's applications. From the engine to the window that asked:
// "ready" with "cookie" (int32), "name" (the entry) and "path" (the file written), or
// "failed" with "cookie", "name" and "text" (what to tell, empty when told already). To the
// window: a watched file changed ("watch", "path"), and the answer to its question ("cookie",
// "which").
const uint32 kMsgEntryReady = FourCC("enRD");
const uint32 kMsgEntryFailed = FourCC("enFL");
const uint32 kMsgEntryChanged = FourCC("enCH");
const uint32 kMsgEntryAnswer = FourCC("enAN");
const char* const kCookieField = "cookie";
const char* const kNameField = "name";
const char* const kPathField = "path";
const char* const kTextField = "text";
// Dragging entries out: the engine wrote the entries of the drag ("cookie", the drag's id)
// into its folder.
const uint32 kMsgDragFilesReady = FourCC("drRD");
