# SPDX-License-Identifier: MIT
# The source files that differ between the desktop and the browser, each
# pair behind one header, relative to its module's folder. The desktop build
# leaves out the web lists, the browser build the desktop lists.

# protocol: the platform's default data directory.
set(tileback_desktop_protocol_files DataDirectoryDesktop.cpp)
set(tileback_web_protocol_files DataDirectoryBrowser.cpp)
# platform/files: the browser's IndexedDB-backed folder.
set(tileback_desktop_files_files)
set(tileback_web_files_files BrowserFiles.cpp)
# platform/devices: text entry by SDL alone, or with the page's hidden text
# box that opens a phone's keyboard; the browser's every call between the
# page and the game.
set(tileback_desktop_devices_files TextEntrySdl.cpp)
set(tileback_web_devices_files TextEntryBrowser.cpp PageBridgeBrowser.cpp)
# platform/render: where the fonts are (shipped with the data, fontconfig as the
# fallback; or preloaded into the page).
set(tileback_desktop_render_files FontFilesDesktop.cpp)
set(tileback_web_render_files FontFilesPreloaded.cpp)
# platform/net: libcurl, or the page's fetch.
set(tileback_desktop_net_files HttpTransportCurl.cpp)
set(tileback_web_net_files HttpTransportFetch.cpp)
# app: who drives the frames.
set(tileback_desktop_app_files MainLoop.cpp)
set(tileback_web_app_files MainLoopBrowser.cpp)

# What this build leaves out of each module (the other platform's files), and
# the libraries only the desktop's files link: no fontconfig or libcurl in a
# browser.
if(TILEBACK_WEB)
    set(tileback_other_platform desktop)
    set(tileback_render_platform_deps)
    set(tileback_net_platform_deps)
else()
    set(tileback_other_platform web)
    set(tileback_render_platform_deps Fontconfig::Fontconfig)
    set(tileback_net_platform_deps CURL::libcurl)
endif()
foreach(part protocol files devices render net app)
    set(tileback_left_out_${part}_files ${tileback_${tileback_other_platform}_${part}_files})
endforeach()
