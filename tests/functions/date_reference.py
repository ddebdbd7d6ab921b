#!/usr/bin/env python3
"""Reference values of DateBuiltinsTest.cpp: each date value the test pins,
computed with the platform-independent calendar of Python (calendar.timegm
and zoneinfo) for the process zones the test runs under. Cross-checked with
GNU date, e.g. `TZ=Europe/Berlin date -d '2000-01-01 00:00' +%s`."""

import calendar
import datetime
import zoneinfo


def value(stamp):
    return (stamp + 0.5) / 86400 + 25569


def stamp(zone, *fields):
    if zone == "UTC":
        return calendar.timegm(fields + (0,) * (6 - len(fields)))
    local = datetime.datetime(*fields, tzinfo=zoneinfo.ZoneInfo(zone))
    return int(local.timestamp())


for zone in ("UTC", "Europe/Berlin"):
    print(zone)
    print("  create_date(2000,1,1) local:", repr(value(stamp(zone, 2000, 1, 1))))
    print("  create_date(2000,1,1) utc:  ", repr(value(stamp("UTC", 2000, 1, 1))))
    t = stamp("UTC", 2020, 7, 1, 12, 0, 0)
    print("  hour of 2020-07-01 12:00 UTC seen locally:",
          datetime.datetime.fromtimestamp(t, zoneinfo.ZoneInfo(zone)).hour)
    jan31 = stamp(zone, 2020, 1, 31)
    moved = datetime.datetime.fromtimestamp(jan31, datetime.timezone.utc)
    # a month later in UTC fields (day 31 of February carries)
    y, m = moved.year, moved.month + 1
    inc = calendar.timegm((y, m, 1, moved.hour, moved.minute, moved.second)) + (moved.day - 1) * 86400
    local = datetime.datetime.fromtimestamp(inc, zoneinfo.ZoneInfo(zone))
    print("  31 Jan 2020 + 1 month, seen locally:", local.date())
print("365 days as years:", repr(365 * 0.0027378507871321013))
print("13:30:00 as a day fraction:", repr(13 / 24 + 30 / 1440 + 0 / 86400))
