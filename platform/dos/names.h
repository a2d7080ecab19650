// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// DOS 8.3 names over host names: upper-casing, validity, aliases and wildcards.
// Pure functions; DOS names are code page 437 bytes, host names UTF-8.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// Upper case of one code page 437 byte as DOS gives it: a-z, the accented letters that have
// a capital in the code page take it (ä -> Ä, é -> É), the others lose the accent (á -> A).
unsigned char DosUpperChar(unsigned char c);
std::string DosUpper(std::string_view name);

// A byte that may stand in a DOS name field (letters, digits, ! # $ % & ' ( ) - @ ^ _ ` { } ~
// and everything from 80h); blanks, dots, wildcards and separators may not.
bool IsDosNameChar(unsigned char c);

// A name of 1-8 characters, optionally a dot and 1-3 more, all valid and upper case.
bool IsValid83(std::string_view name);

// The host name in code page 437, upper-cased; empty when some character has no code page
// 437 form or the UTF-8 is broken. Says nothing about 8.3 validity.
std::string DosFormOfHostName(std::string_view hostName);

// The alias STE~HASH.EXT of a host name: the first 3 characters of its base (blanks and dots
// dropped, characters that cannot stand in a DOS name replaced by '_'), '~', 4 digits and
// capitals from a hash of the whole host name and the attempt, and the extension from the
// last dot cut to 3. Attempt 0 is the name's own alias; a folder takes further attempts only
// when two names meet on one alias. The same host name always gives the same alias, on any
// machine and in any run, so a DOS name kept in a project keeps reaching its file.
std::string MakeAlias(std::string_view hostName, uint32_t attempt = 0);

// The DOS names of one folder's host names, which must be sorted bytewise. Names shown
// earlier in this run (host name -> DOS name) keep what they were shown as; then each valid
// 8.3 name keeps its upper case unless a name before it took it; every other gets its own
// alias, or on a collision the next attempt that is free, also of the aliases of names no
// longer there. A name's alias depends on its neighbours only on such a collision.
std::vector<std::string> AssignDosNames(const std::vector<std::string>& sortedHostNames,
                                        const std::map<std::string, std::string>& earlier = {});

// The 11-byte form of a name or pattern in its two blank-padded fields (8 + 3), upper case;
// '*' fills the rest of its field with '?'. "." and ".." keep their dots in the name field.
// Characters past a field's length are dropped, as DOS drops them.
std::string FcbForm(std::string_view name);

// DOS wildcard matching over the 8.3 fields: '?' matches any character or the padding.
bool WildcardMatch(std::string_view pattern, std::string_view dosName);

// The name without its trailing blanks, which the 8.3 fields ignore.
std::string WithoutTrailingBlanks(std::string_view name);

// The form in which a typed name is looked up: trailing blanks of each field gone, fields cut
// to 8 and 3, upper case ("haus01.bmp  " -> "HAUS01.BMP", "a." -> "A").
std::string LookupForm(std::string_view name);

// The host name a new file gets from a typed name: as LookupForm, but the case kept and still
// in code page 437. Empty when the name cannot be a DOS file name.
std::string CreationForm(std::string_view name);
