# Writes one compiler's manual page from the pages' shared source
# (compiler.man): the lines after a marker ".\" tolvar only" or ".\" brenic
# only" belong to that page alone, those after ".\" both" to both pages, up
# to the next marker. The markers and the source's opening comment lines
# are not written.
#   awk -v page=tolvar|brenic -f pages.awk compiler.man > PAGE.1
NR == 1 { head = 1 }
head && /^\.\\"/ && !/^\.\\" (tolvar only|brenic only|both)$/ { next }
{ head = 0 }
$0 == ".\\\" tolvar only" { mode = "tolvar"; next }
$0 == ".\\\" brenic only" { mode = "brenic"; next }
$0 == ".\\\" both" { mode = ""; next }
mode == "" || mode == page { print }
