// The sections of a page, each written by Process::Run in turn through
// pageStream (writes are dropped while it is null or holds no file), and the
// small rules they share.
#pragma once

#include "PictureName.h"
#include "Process.h"
#include "VString.h"

// Style tests: "folder" or "menu" compared without case; any other text,
// the empty text included, is the None style.
bool IsFolderStyle(const VString& animation);
bool IsMenuStyle(const VString& animation);

// The file name that the page uses for one of the four picture roles
// (PictureRole, an index into Process::images): the job's PictureNames,
// worked out by the listing's rules, so both agree.
const VString& RolePictureName(const Process& job, int role);

// The image folder as every picture address of the page begins with it
// (PictureFolder of the job's image path, read from its page), so that each
// leads to the file that the image folder step writes.
VString PictureFolderOf(const Process& job);

// Texts for element content and double-quoted attribute values go through
// EscapeHtml (HTMLStream.h), as the listing's do.

// A text made safe inside a double-quoted string of the style sheet: the
// double quote, "\", "<", ">", "&" and control characters become CSS hex
// escapes ("\22 ").
VString CssStringText(const wchar_t* text);

// A bare word of the style sheet (a font name, a repeat value): only
// letters, digits, blanks, "-", "_" and characters beyond ASCII are
// kept, so it can end neither a declaration, a rule nor the style element.
VString CssWordText(const wchar_t* text);

// A text made safe inside a double-quoted script string of the page: "\"
// and the double quote are escaped with a backslash; "<", ">", "&",
// control characters and a "-" that follows a "-" become \xNN escapes, so
// the text can end neither the string, the script element nor the comment
// around the script.
VString ScriptStringText(const wchar_t* text);

// The start of the page: page title, page file, document type, html start
// tag, head with title and meta elements, and the Menu style's script
// element.
void WritePageHead(Process& job);

// The Folder style's inline script, whole: start tag and comment start,
// clickHandler, setCookie and readtree, the expand-all toggle (with
// expandAll), the click hook, comment end and end tag. Writes nothing for
// the other styles. (FolderScript.cpp)
void WriteFolderStyleScript(Process& job);

// The style element, from its start tag to the end of the head.
void WriteStyleSheet(Process& job);

// The body: heading, rule, folder listing (job.listing), back-to-top link,
// footer, up to the end tag of html.
void WritePageBody(Process& job);

// After the page is written and in place: output and image folders, the
// background picture, the menu script and the pictures.
void WriteImageFolder(Process& job);

// The folder the pictures are written to, as the run reads it (ending with
// "\\"; empty for the current folder), and the page's own folder.
VString PicturesFolderAsRead(const Process& job);
VString PageFolderOf(const Process& job);

// The page's file name when the pictures go into the page's own folder
// (the two folders spelled alike once read as the run reads them), else
// empty: the user's pictures are not named like the page.
VString PageNameBesidePictures(const Process& job);
