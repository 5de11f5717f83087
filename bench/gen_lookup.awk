# gen_lookup.awk: writes a nodelist and a pointlist whose bosses all have
# unusable addresses (0/0), so that every boss is looked up by its phone.
# The same bytes on every run and with every awk (integer arithmetic only).
#
# usage: awk -v lines=60000 -v bosses=10000 -v missing=10 \
#            -v nodelist=NODELIST.351 -v pointlist=LOOK.123 \
#            -v expected=LOOK.expected -f gen_lookup.awk
#
# The nodelist has exactly `lines` lines (then a ^Z): zones 1 to 4, each
# with regions, hosts, hubs and nodes, every phone number unique except the
# -Unpublished- of Pvt nodes. Boss i takes the phone of nodelist entry
# (i * 7919) mod (entries), which spreads the hits over the whole nodelist;
# every `missing`-th boss has a phone that is in no nodelist line.
# `expected` receives the boss records a correct lookup writes, in order.

function rnd(n) {
  # Park-Miller: the product stays below 2^53, so doubles hold it exactly.
  seed = (seed * 16807) % 2147483647
  return seed % n
}

function emit(line) {
  printf "%s\r\n", line >nodelist
  written++
}

# A nodelist line with a unique phone; it becomes a possible hit whose
# corrected address is net/node.
function entry(keyword, number, net, node, zone,    phone) {
  phone = country[zone] "-" (100 + net % 900) "-" sprintf("%07d", written + 1)
  emit(keyword "," number "," systemWord[1 + rnd(nSystems)] "_" written "," \
       town[1 + rnd(nTowns)] "," first[1 + rnd(nFirst)] "_" \
       last[1 + rnd(nLast)] "," phone "," baud[1 + rnd(6)] ",CM,XA,V32b")
  entries++
  entryPhone[entries] = phone
  entryZone[entries] = zone
  entryAddress[entries] = net "/" node
}

function full() {
  return written >= zoneEnd
}

BEGIN {
  if (lines == "") lines = 60000
  if (bosses == "") bosses = 10000
  if (missing == "") missing = 10
  lines += 0; bosses += 0; missing += 0
  if (nodelist == "" || pointlist == "" || expected == "") {
    print "gen_lookup.awk: set nodelist, pointlist and expected" >"/dev/stderr"
    exit 2
  }
  seed = 19931217

  split("1 49 61 55", country, " ")
  nTowns = split("Stade Buxtehude Jork Lueneburg Celle Verden Achim Zeven " \
    "Cuxhaven Leer Aurich Emden Meppen Lingen Vechta Husum Heide Wedel", town, " ")
  nSystems = split("Mailbox Online Express Archive Haven Gate Corner " \
    "Lighthouse Harbour Junction Depot Station", systemWord, " ")
  nFirst = split("Jorrit Sunje Telse Hennes Wiebke Arne Gesche Bendix Rike " \
    "Imke Fenja Klaas Hanne Mattes Ove Freya Marit Gunnar Liesel Okke", first, " ")
  nLast = split("Haverbeck Wittkamp Brunckhorst Marquardsen Anbergen " \
    "Sottrumer Kreienhop Varelmann Oltmanns Fehrendorf Stoverink Ruschmeyer " \
    "Timmerloh Quernheim Dannenberg Lindloff Ohlenbusch Eickstedt", last, " ")
  split("2400 9600 14400 16800 28800 33600", baud, " ")

  emit(";A Benchmark Nodelist for Friday, December 17, 1993 -- Day number 351 : 00000")
  emit(";A")
  emit(";A Generated for TARNVEK's lookup benchmark; every name and number is made up.")
  emit(";")
  header = written
  net = 0
  for (zone = 1; zone <= 4; zone++) {
    zoneEnd = header + int(zone * (lines - header) / 4)
    entry("Zone", zone, zone, 0, zone)
    for (region = 1; !full(); region++) {
      if (!full()) emit(";")
      if (!full()) entry("Region", zone * 10 + region, zone * 10 + region, 0, zone)
      for (host = 1; host <= 12 && !full(); host++) {
        net++
        entry("Host", net, net, 0, zone)
        nodes = 40 + rnd(120)
        for (node = 1; node <= nodes && !full(); node++) {
          if (node % 25 == 0) entry("Hub", node, net, node, zone)
          else if (node % 31 == 0)
            emit("Pvt," node ",Private_" written "," town[1 + rnd(nTowns)] \
                 ",Anonymous_Sysop,-Unpublished-,9600,XA")
          else if (node % 37 == 0) entry("Down", node, net, node, zone)
          else entry("", node, net, node, zone)
        }
      }
    }
  }
  printf "%c", 26 >nodelist

  # Spread the targets: a step coprime with the number of entries.
  step = 7919
  while (entries % step == 0) step += 2

  printf "%s\r\n", ";A Benchmark pointlist of bosses without node numbers -- " \
    "Day number 123 : " bosses " bosses" >pointlist
  printf "%s\r\n", ";A Every boss is entered as 0/0; its phone finds it in the nodelist." >pointlist
  for (zone = 1; zone <= 4; zone++) {
    printf "%s\r\n", "Zone," zone ",Benchmark_Zone_" zone \
      ",Stade,Malin_Ostervold,49-4141-5550046,9600,CM" >pointlist
    for (i = 0; i < bosses; i++) {
      if (i % missing == missing - 1) {
        if (i % 4 + 1 != zone) continue
        phone = "99-999-" sprintf("%07d", i)
        address = ""
      } else {
        target = 1 + (i * step) % entries
        if (entryZone[target] != zone) continue
        phone = entryPhone[target]
        address = entryAddress[target]
      }
      printf "%s\r\n", "Host," (20000 + i) ",0/0," town[1 + rnd(nTowns)] "," \
        first[1 + rnd(nFirst)] "_" last[1 + rnd(nLast)] "," phone \
        ",9600,CM,XA" >pointlist
      for (p = 1; p <= 2; p++)
        printf "%s\r\n", "," p ",0/0." p "," town[1 + rnd(nTowns)] "," \
          first[1 + rnd(nFirst)] "_" last[1 + rnd(nLast)] \
          ",-Unpublished-,9600," >pointlist
      if (address != "") print "Boss," zone ":" address >expected
    }
  }
}
