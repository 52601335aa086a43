# Stamps the offline copy's version into the page's service worker: a digest
# of the page's other files, so that any change to them is a new version.
#   cmake -DPAGE_DIR=folder -DTEMPLATE=service-worker.js -P page_version.cmake
set(digests "")
foreach(file index.html run_options.js page.js page.css knucklebrawl.js knucklebrawl.wasm)
  file(SHA256 "${PAGE_DIR}/${file}" digest)
  string(APPEND digests "${digest}")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING "${version}" 0 16 KB_PAGE_VERSION)
configure_file("${TEMPLATE}" "${PAGE_DIR}/service-worker.js" @ONLY)
