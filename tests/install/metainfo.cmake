# Fills the metainfo template with settings full of XML's special characters
# and checks that AppStream accepts the result and that an XML parser reads
# the settings back exactly as given.
include(${SOURCE_DIR}/cmake/Metainfo.cmake)
set(TUMBALO_MAKER [[Tom & Jerry <"dev's"> ]])
set(TUMBALO_MAKER_WEB [[https://example.org/?a=1&b=<2>/]])
set(TUMBALO_SUMMARY "Rolls & shows <faces>")
set(TUMBALO_SUMMARY_CS "Hází & ukazuje")
set(TUMBALO_DESCRIPTION "First \"paragraph\" & more." "Second <paragraph>.")
set(TUMBALO_VERSION 1.1.0)
set(TUMBALO_RELEASE_DATE 2002-12-28)
set(file ${WORK_DIR}/org.example.tumbalo.metainfo.xml)
file(REMOVE_RECURSE ${WORK_DIR})
tumbalo_configure_metainfo(${SOURCE_DIR}/app/tumbalo.metainfo.xml.in ${file})

execute_process(COMMAND ${APPSTREAMCLI} validate --no-net ${file}
    RESULT_VARIABLE result OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "appstreamcli validate: ${result}\n${said}")
endif()

execute_process(COMMAND ${PYTHON} -c [[
import sys, xml.etree.ElementTree as tree
root = tree.parse(sys.argv[1]).getroot()
print(root.findtext("developer_name"))
print(root.findtext("url[@type='homepage']"))
print(root.findtext("summary"))
print(" | ".join(" ".join(p.text.split()) for p in root.iter("p")))
]] ${file} RESULT_VARIABLE result OUTPUT_VARIABLE said ERROR_VARIABLE said)
set(expected "Tom & Jerry <\"dev's\"> \nhttps://example.org/?a=1&b=<2>/\nRolls & shows <faces>\nFirst \"paragraph\" & more. | Second <paragraph>.\n")
if(NOT result EQUAL 0 OR NOT said STREQUAL expected)
    message(FATAL_ERROR "read back:\n${said}\nexpected:\n${expected}")
endif()
