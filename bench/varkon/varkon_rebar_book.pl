#!/usr/bin/perl
# Writes the import benchmark's .xls rebar book with Spreadsheet::WriteExcel (our own .xls
# writer keeps a sheet to 1,023 pictures): the sample layout, rows rows in all, pictures placed
# from the given PNG files in turn until count pictures are placed.
# Usage: varkon_rebar_book.pl <book> <rows> <count> <png>...
use strict;
use warnings;
use utf8;
use Spreadsheet::WriteExcel;

my ($path, $rows, $count, @pngs) = @ARGV;
my $book = Spreadsheet::WriteExcel->new($path) or die "cannot write $path";
my $s = $book->add_worksheet();
my @top = ("构件编号", "楼栋/楼层", "构件类型", "唯一编码");
$s->write_string(0, 8 + $_, $top[$_]) for 0 .. 3;
my @h = ("筋号", "级别", "直径", "钢筋图形", "根数", "单长(m)", "总长(m)", "总重(kg)");
my ($row, $placed, $component) = (1, 0, 0);
while ($row < $rows) {
    $s->write_string($row, 8, "YB$component");
    $s->write_string($row, 9, "1#/" . ($component % 30 + 1));
    $s->write_string($row, 10, "叠合板");
    $s->write_string($row, 11, 100000 + $component);
    ++$component;
    $s->write_string($row + 1, $_, $h[$_]) for 0 .. 7;
    $row += 2;
    for (my $b = 0; $b < 9 && $row < $rows; ++$b, ++$row) {
        $s->write_string($row, 0, $b % 3 == 1 ? "A_80" : "条筋");
        $s->write_string($row, 1, "HRB400");
        $s->write_number($row, 2, 8 + $b);
        $s->write_number($row, 4, 3 + $b);
        $s->write_string($row, 5, "3.700");
        $s->write_string($row, 6, "11.100");
        $s->write_number($row, 7, 4.5);
        if ($b % 3 != 2 && $placed < $count) {
            $s->insert_image($row, 3, $pngs[$placed % @pngs], 1, 1);
            ++$placed;
        }
    }
}
$book->close();
