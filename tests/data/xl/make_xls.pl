#!/usr/bin/perl
# Writes the .xls fixture the xl reader tests read, with Spreadsheet::WriteExcel: texts (one of
# them Chinese), numbers, a merge, a column width, a row height and a PNG picture.
# Usage: make_xls.pl OUT PNG
use strict;
use warnings;
use utf8;
use Spreadsheet::WriteExcel;

my ($out, $png) = @ARGV;
my $book = Spreadsheet::WriteExcel->new($out) or die "can't create $out";
my $sheet = $book->add_worksheet('BOM');
$sheet->write_string(0, 0, '编号');
$sheet->write_string(0, 1, 'count');
$sheet->write_number(1, 1, 12);
$sheet->write_number(2, 1, 2.5);
$sheet->write_number(3, 1, 123456789);
$sheet->write_string(6, 3, 'last');
$sheet->merge_range(4, 0, 5, 2, 'merged', $book->add_format(align => 'center'));
$sheet->set_column(1, 1, 20);
$sheet->set_row(1, 30);
$sheet->insert_image(3, 4, $png, 2, 3, 2, 1);
my $second = $book->add_worksheet('Second');
$second->write_string(0, 0, 'x');
$book->close() or die "can't write $out";
