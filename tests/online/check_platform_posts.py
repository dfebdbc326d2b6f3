#!/usr/bin/python3
"""Reads the platform stub's record file with Python's json and prints one line per POST:

  <path> ticket=<query value, as sent> accept=<Accept> type=<Content-Type> <what the body holds>

For getList the body's keyword and type; for addSpus the project id, the number of records and,
per record, its spuCode, count and storeys; with --keys the first record's keys and values too.
A body that is not JSON prints "BAD JSON".
"""
import json
import sys
from urllib.parse import parse_qs


def main():
    path = sys.argv[1]
    keys = "--keys" in sys.argv
    for line in open(path, encoding="utf-8"):
        entry = json.loads(line)
        query = entry["query"]
        ticket = query[len("ticket="):] if query.startswith("ticket=") else "?"
        head = "%s ticket=%s accept=%s type=%s" % (entry["path"], ticket, entry["headers"].get("accept", ""),
                                                   entry["headers"].get("content-type", ""))
        try:
            body = json.loads(entry["body"])
        except ValueError:
            print(head, "BAD JSON")
            continue
        if entry["path"].endswith("/getList/"):
            print(head, "keyword=%s type=%r" % (body.get("keyword"), body.get("type")))
            continue
        records = body.get("spuList", [])
        parts = ["project=%s" % body.get("projectId"), "records=%d" % len(records)]
        for r in records:
            req = r["spuRequired"][0]
            parts.append("%s|%s|%s-%s" % (r["spuCode"], req["count"], req["startFloor"], req["endFloor"]))
        print(head, " ".join(parts))
        if keys and records:
            r = records[0]
            for k in sorted(r):
                if k != "spuRequired":
                    print("  %s=%s" % (k, r[k]))
            for k in sorted(r["spuRequired"][0]):
                print("  spuRequired.%s=%s" % (k, r["spuRequired"][0][k]))
            print("  ticket-decoded=%s" % parse_qs(query).get("ticket", [""])[0])


if __name__ == "__main__":
    sys.exit(main())
