# The AppStream metainfo: app/tumbalo.metainfo.xml.in filled in with the
# maker's settings, the summary, the description paragraphs, the version and
# its date (all set in the top-level CMakeLists.txt).  Every text goes in
# XML-escaped, so a maker's line such as "Tom & Jerry <dev>" stays valid XML.
# Works in a build and in script mode (cmake -P), where the install test
# fills the template with settings of its own.

# tumbalo_xml_escape(OUT text): text with &, <, >, " and ' as entities.
function(tumbalo_xml_escape out text)
    string(REPLACE "&" "&amp;" text "${text}")
    string(REPLACE "<" "&lt;" text "${text}")
    string(REPLACE ">" "&gt;" text "${text}")
    string(REPLACE "\"" "&quot;" text "${text}")
    string(REPLACE "'" "&apos;" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# tumbalo_configure_metainfo(template output): reads TUMBALO_MAKER,
# TUMBALO_MAKER_WEB, TUMBALO_SUMMARY, TUMBALO_SUMMARY_CS, TUMBALO_DESCRIPTION
# (a list of paragraphs), TUMBALO_VERSION and TUMBALO_RELEASE_DATE.
function(tumbalo_configure_metainfo template output)
    foreach(name IN ITEMS TUMBALO_MAKER TUMBALO_MAKER_WEB TUMBALO_SUMMARY TUMBALO_SUMMARY_CS
                          TUMBALO_VERSION TUMBALO_RELEASE_DATE)
        tumbalo_xml_escape(${name}_XML "${${name}}")
    endforeach()
    set(TUMBALO_DESCRIPTION_XML "")
    foreach(paragraph IN LISTS TUMBALO_DESCRIPTION)
        tumbalo_xml_escape(paragraph "${paragraph}")
        string(REPLACE "\n" "\n      " paragraph "${paragraph}")
        string(APPEND TUMBALO_DESCRIPTION_XML "    <p>\n      ${paragraph}\n    </p>\n")
    endforeach()
    string(STRIP "${TUMBALO_DESCRIPTION_XML}" TUMBALO_DESCRIPTION_XML)
    configure_file(${template} ${output} @ONLY)
endfunction()
