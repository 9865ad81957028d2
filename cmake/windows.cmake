# The Windows build: the same targets, cross-compiled with mingw-w64 against the static libraries that
# scripts/windows-deps builds from Debian's source packages (its prefix in KELPLAY_WINDOWS_PREFIX).
if(NOT KELPLAY_WINDOWS_PREFIX)
  message(FATAL_ERROR "KELPLAY_WINDOWS_PREFIX names no prefix: scripts/windows-zip sets it")
endif()
list(APPEND CMAKE_PREFIX_PATH ${KELPLAY_WINDOWS_PREFIX})
set(ENV{PKG_CONFIG_LIBDIR} ${KELPLAY_WINDOWS_PREFIX}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(OPENSSL_ROOT_DIR ${KELPLAY_WINDOWS_PREFIX})
set(OPENSSL_USE_STATIC_LIBS ON)

# The program file's resources.
enable_language(RC)

# <windows.h> renames functions (ReplaceFile, min, max) in every file that sees it, SDL's headers included.
add_compile_definitions(NOMINMAX WIN32_LEAN_AND_MEAN SDL_MAIN_HANDLED)

# GCC 12's optimiser warns of accesses and uninitialised values inside libstdc++ that cannot happen; the
# Linux builds that treat warnings as errors are unoptimised and never see them.
list(APPEND KELPLAY_WARNINGS -Wno-restrict -Wno-array-bounds -Wno-maybe-uninitialized -Wno-stringop-overread
  -Wno-use-after-free)

# The static libraries' imported targets under the names the Linux build links.
macro(kelplay_windows_libraries)
  find_package(SDL2 REQUIRED CONFIG)
  find_package(SDL2_image REQUIRED CONFIG)
  if(NOT TARGET SDL2::SDL2)
    add_library(SDL2::SDL2 INTERFACE IMPORTED GLOBAL)
    target_link_libraries(SDL2::SDL2 INTERFACE SDL2::SDL2-static)
  endif()
  if(NOT TARGET SDL2_image::SDL2_image)
    add_library(SDL2_image::SDL2_image INTERFACE IMPORTED GLOBAL)
    target_link_libraries(SDL2_image::SDL2_image INTERFACE SDL2_image::SDL2_image-static)
  endif()
  find_package(ZLIB REQUIRED)
  find_package(LibArchive REQUIRED)
  set_property(TARGET LibArchive::LibArchive APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS LIBARCHIVE_STATIC)
  set_property(TARGET LibArchive::LibArchive APPEND PROPERTY INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
  find_package(OpenSSL REQUIRED)
  set_property(TARGET OpenSSL::Crypto APPEND PROPERTY INTERFACE_LINK_LIBRARIES ws2_32 crypt32 bcrypt)
endmacro()

# Test cases left out on Windows, by test program, each with what cannot hold there:
# - perms: POSIX permission bits, which Windows files do not have;
# - links: symbolic links, which wine cannot make (and Windows only with a privilege);
# - case: two names differing in letter case, which are one file on Windows;
# - sjis: names made of Shift_JIS bytes, which only POSIX file systems hold;
# - open: a file removed while it is open, which Windows refuses;
# - tz: POSIX TZ rules with summer-time dates, which the C runtime cannot read;
# - tools: host tools (lhasa, zip) that the Linux tests run as references;
# - errno: the C library's texts of POSIX error numbers;
# - times: a folder's times set by hand, which wine refuses;
# - display: windows and consoles on a display, which the plain tests run without (their own entry, labelled
#   display, runs them under Xvfb).
set(KELPLAY_WINDOWS_LEFT_OUT_base_test
  ReplaceFile.WritesThroughAHiddenTemporaryAndCreatesTheFolder  # perms
  ReplaceFile.AWriterWhoseTemporaryWasTakenWritesAgainOrSaysSo  # open
  zoneTest.TheOffsetIsTheZonesAtThatMoment  # tz
  ReplaceFile.WritesWhereTheFileSystemHasNoLocks)  # errno
set(KELPLAY_WINDOWS_LEFT_OUT_kelplay_program_test Desktop.*)  # display
set(KELPLAY_WINDOWS_LEFT_OUT_lzh_test References.LhasaExtractsTheSameBytes)  # tools
set(KELPLAY_WINDOWS_LEFT_OUT_kelmo_test ReplaceFile.FailuresLeaveTheOldFileAndNoTemporary)  # perms
set(KELPLAY_WINDOWS_LEFT_OUT_settings_test
  CreateWithTest.WritesTheChosenText  # perms
  CreateWithTest.ANameThatIsNoFileIsNamedInTheError  # links, and a FIFO
  ExistsTest.LooksForTheFileInEachFolder)  # links
set(KELPLAY_WINDOWS_LEFT_OUT_kelplay_open_test OpenedWork.TheWindowTitleNamesTheSourceAndTheKindOfWork)  # sjis
set(KELPLAY_WINDOWS_LEFT_OUT_kelplay_apply_settings_test SettingsApplied.AFolderNamedInShiftJISIsKnownByItsDecodedName)  # sjis
set(KELPLAY_WINDOWS_LEFT_OUT_kelplay_sources_test
  ArchiveSources.DeflatedZipMadeByAnotherArchiverReadsLikeItsFolder  # tools
  DosFiles.AFilePutBackIsFoundAtTheNextLookUp  # times
  DosFiles.AMissInASettledFolderListsNothingAgain)  # times
set(KELPLAY_WINDOWS_LEFT_OUT_kelplay_play_test FieldMenu.SavingWritesTheSlotsFileUnderTheNameFoundForIt)  # perms
set(KELPLAY_WINDOWS_LEFT_OUT_kelplay_classic_test ClassicSaves.WritesUnderTheExistingNameOrTheAskedOneAndReadsItBack)  # case
set(KELPLAY_WINDOWS_LEFT_OUT_kelplay_tools_test
  HashTool.OnlyLinksWithinTheFolderAreFollowed  # links
  DumpTool.WritesANewFileForEitherGeneration)  # perms
