<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- The program's texts are written in English: this translation holds no message of its own,
     so every text stays as the sources write it. Translations into other languages start from a
     copy of this file filled by lupdate. -->
<TS version="2.1" language="en_US" sourcelanguage="en_US">
</TS>
