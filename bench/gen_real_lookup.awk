# gen_real_lookup.awk: reads a real FidoNet nodelist (CR LF lines) and writes
# a pointlist of bosses entered as 0/0 whose phones are taken from it, plus
# the boss records a correct lookup writes for them, in order.
#
# usage: awk -v bosses=10000 -v missing=10 -v pointlist=REAL.123 \
#            -v expected=REAL.expected -f gen_real_lookup.awk NODELIST.362
#
# A phone can be found only at its first line that is not a comment and has
# a sixth field; later lines with the same phone, empty phones and
# -Unpublished- are never targets. The net of a target is the second field
# of the nearest Zone, Region or Host line at or above it; the node is its
# own second field, or 0 on such a keyword line. Boss i takes target
# (i * 7919) mod (targets); every `missing`-th boss has a phone in no line.

BEGIN {
  RS = "\r\n"
  FS = ","
  if (bosses == "") bosses = 10000
  if (missing == "") missing = 10
  bosses += 0; missing += 0
  if (pointlist == "" || expected == "") {
    print "gen_real_lookup.awk: set pointlist and expected" >"/dev/stderr"
    exit 2
  }
  zone = ""
  net = ""
}

/^;/ { next }

{
  node = $2
  if ($0 ~ /^(Zone|Region|Host),/) {
    net = $2
    node = 0
  }
  if ($0 ~ /^Zone,/) zone = $2
  if (NF < 6 || net == "" || $6 == "" || tolower($6) == "-unpublished-") next
  if ($6 in seen) next
  seen[$6] = 1
  targets++
  targetPhone[targets] = $6
  targetZone[targets] = zone
  targetAddress[targets] = net "/" node
  if (!(zone in zoneSeen)) {
    zoneSeen[zone] = 1
    zoneOrder[++zones] = zone
  }
}

END {
  if (targets == 0) {
    print "gen_real_lookup.awk: no usable phone in the nodelist" >"/dev/stderr"
    exit 2
  }
  step = 7919
  while (targets % step == 0) step += 2
  printf "%s\r\n", ";A Pointlist of bosses without node numbers, phones from a real nodelist" >pointlist
  for (z = 1; z <= zones; z++) {
    zone = zoneOrder[z]
    printf "%s\r\n", "Zone," zone ",Real_Zone_" zone ",Stade,Malin_Ostervold," \
      "49-4141-5550046,9600,CM" >pointlist
    for (i = 0; i < bosses; i++) {
      if (i % missing == missing - 1) {
        if (i % zones + 1 != z) continue
        phone = "99-999-" sprintf("%07d", i)
        address = ""
      } else {
        target = 1 + (i * step) % targets
        if (targetZone[target] != zone) continue
        phone = targetPhone[target]
        address = targetAddress[target]
      }
      printf "%s\r\n", "Host," (20000 + i) ",0/0,Somewhere,Boss_" i "," phone \
        ",9600,CM" >pointlist
      printf "%s\r\n", ",1,0/0.1,Somewhere,Point_" i ",-Unpublished-,9600," >pointlist
      if (address != "") print "Boss," zone ":" address >expected
    }
  }
}
