#pragma once

#include "platform/string_list.h"
#include "scheme/vx_option.h"

#include <QString>
#include <QStringList>

namespace varnex {

// The title-block template names: the ".rmk" files of FramesDir without their
// extension, sorted by name.
extern TStringList RamkaList;

// Reads every key of the options file into the record, each read with the
// field's current value as its default: a missing file, section or key, or a
// value that is not a number where a number belongs, keeps the field as it is.
// Never throws; a file that exists but cannot be read is reported on stderr.
void LoadOptions(TVxOption& options, const QString& fileName);
void LoadOptions(const QString& fileName); // into AppOptions

// Writes every key into the options file, keeping whatever else the file holds
// (other sections, keys, comments). The file is replaced atomically and is
// readable by its owner only (it holds the database password). Raises
// EWriteError when the file cannot be written, or when it exists but cannot be
// read (saving then would lose what it holds).
void SaveOptions(const TVxOption& options, const QString& fileName);
void SaveOptions(const QString& fileName); // from AppOptions

// Loads "caption=prefix" lines: blank lines and lines with no name before the
// first "=" are dropped, the rest sorted case-insensitively. A missing file
// leaves the list empty. Raises EFOpenError when the file exists but cannot be read.
void LoadPrefixList(TStringList& list, const QString& fileName);
// Writes the list line by line, replacing the file atomically; raises EWriteError.
void SavePrefixList(const TStringList& list, const QString& fileName);

// Where the program writes a file that it keeps beside its executable: there
// when the folder (or the file) is writable, else the same name in the user's
// configuration folder. ReadableProgramFile is the user's copy when there is
// one, else the file beside the executable (the defaults).
QString WritableProgramFile(const QString& beside);
QString ReadableProgramFile(const QString& beside);

// Fills the list with the template names of the folder (empty when it is missing).
void LoadRamkaList(TStringList& list, const QString& folder);
void LoadRamkaList(const QString& folder); // into RamkaList

// Start-up: InitProgramPaths (when not done yet), SetDefaultOptions,
// LoadRamkaList(FramesDir), LoadOptions(IniFileName), LoadPrefixList(PrefixIniFile)
// into DesignationPrefixes. Never throws; problems go to stderr. The database
// password is not read from the secret store here (see LoadStoredBasePassword).
void LoadProgramOptions();

// The database password from the secret store into AppOptions, at the first
// call after LoadProgramOptions, unless the options file still held one: the
// store (a service of the desktop, reached over its bus) is asked when the
// password is first needed, at the connection or in the options dialog, and
// not while the program starts. A store that has no password or does not
// answer leaves the password as the options gave it. Later calls do nothing.
void LoadStoredBasePassword();

// Exit: StorePrinterOptions (when the printer was used), SaveOptions(IniFileName),
// SavePrefixList(PrefixIniFile). Never throws;
// returns the messages of what could not be saved (also written to stderr). A
// prefix file that existed but could not be read at start-up is left alone.
QStringList SaveProgramOptions();

} // namespace varnex
