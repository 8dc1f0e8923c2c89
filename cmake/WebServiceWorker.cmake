# SPDX-License-Identifier: MIT
# Writes the page's service worker (web/service-worker.js) into the page
# folder with the build's files and identity: a hash of those files, so that
# any change to the page makes a new worker.
#   cmake -DPAGE_DIR=... -DSOURCE=web/service-worker.js -DFILES=a,b,... -P WebServiceWorker.cmake
string(REPLACE "," ";" FILES "${FILES}")
set(hashes "")
set(quoted "")
foreach(name IN LISTS FILES)
    file(SHA256 ${PAGE_DIR}/${name} hash)
    string(APPEND hashes "${name} ${hash}\n")
    list(APPEND quoted "'${name}'")
endforeach()
string(SHA256 build "${hashes}")
string(SUBSTRING ${build} 0 16 TILEBACK_WEB_BUILD)
list(JOIN quoted ", " TILEBACK_WEB_FILES)
configure_file(${SOURCE} ${PAGE_DIR}/service-worker.js @ONLY)
