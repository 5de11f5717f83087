# gen_pointlist.awk: writes a large fake-net pointlist to standard output,
# the same bytes on every run and with every awk (integer arithmetic only).
#
# usage: awk -v points=1000000 -v bosses=50000 [-v records=FILE] \
#            -f gen_pointlist.awk >BIG.123
#
# The bosses are shared equally by zones 2, 1, 16 and 21, about 40 to a net;
# each has points/bosses points on average (1 to twice that, in pairs that
# add up, the last boss takes the rest). Lines are about 70 bytes, CR LF.
# Every fifth boss has the unusable address 0/<node>: with /NOLOOK its line
# gives a log entry and its points are dropped. About one boss in 60
# carries a status word (Hold, Down or Pvt). With -v records=FILE the
# number of FDPOINT.PVT lines a run writes goes to FILE.

function rnd(n) {
  # Park-Miller: the product stays below 2^53, so doubles hold it exactly.
  seed = (seed * 16807) % 2147483647
  return seed % n
}

function out(line) {
  printf "%s\r\n", line
}

BEGIN {
  if (points == "") points = 1000000
  if (bosses == "") bosses = 50000
  points += 0; bosses += 0
  seed = 20240601

  split("2 1 16 21", zones, " ")
  split("Europe North_America ZyXELNET Germany_Othernet", zoneName, " ")
  split("49 1 49 49", country, " ")
  split("2400 100 4900 1", netBase, " ")
  nTowns = split("Stade Buxtehude Harsefeld Jork Lueneburg Winsen_Luhe " \
    "Bad_Segeberg Neumuenster Itzehoe Heide Husum Rendsburg Elmshorn " \
    "Pinneberg Wedel Uelzen Celle Verden Achim Rotenburg Zeven Cuxhaven " \
    "Otterndorf Bremervoerde Osterholz Delmenhorst Oldenburg Leer Aurich " \
    "Norden Emden Papenburg Meppen Lingen Nordhorn Vechta Cloppenburg", town, " ")
  nFirst = split("Jorrit Sunje Telse Hennes Wiebke Arne Gesche Bendix Rike " \
    "Imke Fenja Klaas Hanne Mattes Ove Freya Marit Gunnar Liesel Okke " \
    "Berit Focko Tamme Joost Thees Hauke Ina Gerrit Malin Swantje Thorben " \
    "Ulrike Wendelin Corinna Sigrun Almut Torge Keno Frauke Jonte", first, " ")
  nLast = split("Haverbeck Wittkamp Brunckhorst Marquardsen Anbergen " \
    "Sottrumer Kreienhop Varelmann Oltmanns Fehrendorf Stoverink Ruschmeyer " \
    "Timmerloh Quernheim Dannenberg Lindloff Ohlenbusch Eickstedt Haverkamp " \
    "Tjardes Kuhlmannsiek Janssenius Oelkers Brammerloh Hollmichel " \
    "Pielstick Kruckenberg Wolkenhauer Ostervold Ruhnkemper Grashorn " \
    "Stahmer Pruessner Achtermann Haldorsen Grevenkamp Habekost Brodersen " \
    "Ossenbrink Wichmann Luedeking Hassebrock Dijkhuizen Wiersema", last, " ")
  split("9600 14400 14400 16800 19200 28800 33600", baud, " ")
  split(",CM ,V32b ,XA,V32b ,V34 ,CM,V34,V42b ,MO ,ZYX", pointFlags, " ")
  pointFlags[0] = ""

  avg = int(points / bosses)
  if (avg < 1) avg = 1

  out(";A Benchmark pointlist for TARNVEK -- Day number 123 : " \
      points " points under " bosses " bosses")
  out(";A")
  out(";A Fake-net format: Host,<fake net>,<boss net/node>,... then its points.")
  out(";A Generated; every name and number in it is made up.")
  out(";")

  written = 0
  b = 0
  for (z = 1; z <= 4; z++) {
    zoneEnd = int(z * bosses / 4)
    out("Zone," zones[z] "," zoneName[z] ",Stade,Malin_Ostervold," \
        country[z] "-4141-5550046,9600,CM,XA,V32b")
    fake = 10000
    for (; b < zoneEnd; b++) {
      inZone = fake - 10000
      if (inZone % 40 == 0) {
        net = netBase[z] + int(inZone / 40)
        out(";")
        out("; Net " zones[z] ":" net)
      }
      fake++
      node = 10 * (inZone % 40) + 1 + rnd(9)
      address = net "/" node
      if (zones[z] == 2 && rnd(8) == 0) address = "2:" address
      unusable = b % 5 == 4
      if (unusable) address = "0/" node
      place = town[1 + rnd(nTowns)]
      sysop = first[1 + rnd(nFirst)] "_" last[1 + rnd(nLast)]
      phone = country[z] "-" (4100 + net % 900) "-555" sprintf("%04d", rnd(10000))
      status = ""
      r = rnd(180)
      if (r < 1) status = ",Pvt"
      else if (r < 2) status = ",Down"
      else if (r < 3) status = ",Hold"
      out("Host," fake "," address "," place "," sysop "," phone "," \
          baud[1 + rnd(7)] ",CM,XA,V32b" status)

      # Pairs of bosses add up to twice the average; the last takes the rest.
      if (b == bosses - 1) count = points - written
      else if (b % 2 == 0) count = pair = 1 + rnd(2 * avg - 1 > 0 ? 2 * avg - 1 : 1)
      else count = 2 * avg - pair
      if (count < 0) count = 0
      for (p = 1; p <= count; p++) {
        pointPhone = rnd(3) == 0 ? phone : "-Unpublished-"
        out("," p "," net "/" node "." p "," town[1 + rnd(nTowns)] "," \
            first[1 + rnd(nFirst)] "_" last[1 + rnd(nLast)] "," pointPhone \
            "," baud[1 + rnd(7)] "," substr(pointFlags[rnd(8)], 2))
      }
      written += count
      if (!unusable) kept += 1 + count
    }
  }
  if (records != "") print kept + 0 >records
}
