# plain_rewrite.awk: the yardstick the bench keeps beside the program, a
# plain one-pass rewrite of a pointlist into FDPOINT.PVT's record shapes
# (boss records, point records, CR LF) without any of the program's rules
# for windows, status words, lookups, screen or log.
#
# usage: awk -F, -f plain_rewrite.awk LIST >OUT
{ sub(/\r$/, "") }
/^;/ || /^Zone/ || /^Region/ { next }
/^Host/ { skip = $3 !~ /^[1-9]/; if (!skip) printf "Boss,2:%s\r\n", $3; next }
!skip { printf ",%s,%s,%s,%s,%s,%s,\r\n", $2, $4, $4, $5, $6, $7 }
