# Prints what python's html.parser sees in a report page: every start tag with its attributes
# and every piece of text between tags that is not only white space, one per line.
import sys
from html.parser import HTMLParser


class Texts(HTMLParser):
    def handle_starttag(self, tag, attrs):
        print("<" + tag + "".join(" %s=%s" % (k, v) for k, v in attrs if k != "src"))

    def handle_data(self, data):
        if data.strip():
            print("text " + data)


with open(sys.argv[1], encoding="utf-8") as f:
    parser = Texts()
    parser.feed(f.read())
    parser.close()
