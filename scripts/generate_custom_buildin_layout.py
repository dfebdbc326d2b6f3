# Generates resource/CEGUIdatafiles/layouts/CustomBuilInManager.layout from one widget list; with a file
# argument it also writes the rows of the C++ widget table (GUI_CustomBuildInManagerWindows.cpp).
import html
ANY='.*'; NAME='[0-9a-zA-z-_.()/\\*]*'; DEC='[0-9.]*'
# (name, kind, validation, group, items, label text, parent frame or None)
pages = {}
def P(k, rows): pages[k] = rows
def N(n, g, lab, v=None, fr=None): return (n,'N',v,g,0,lab,fr)
def L(n, items, lab, fr=None): return (n,'L',None,-1,items,lab,fr)
def O(n, lab, grp, fr=None): return (n,'O',None,grp,0,lab,fr)
def C(n, lab, fr=None): return (n,'C',None,-1,0,lab,fr)
def B(n, lab, fr=None): return (n,'B',None,-1,0,lab,fr)
def T(n, lab, fr=None): return (n,'T',None,-1,0,lab,fr)
def I(n, lab, fr=None): return (n,'I',None,-1,0,lab,fr)
P(0, [T('Label_Name','名称：','radio_0'),N('Name',1,'',ANY,'radio_0'),T('Label_Type','类型：','radio_0'),L('type',1,'','radio_0'),
      T('Label_Size','宽*高：','radio_0'),N('size_x',1,'','[0-9]*','radio_0'),N('size_y',1,'',None,'radio_0'),
      T('Label_z','深：','radio_0'),N('size_z',1,'',None,'radio_0'),T('mLabel_zcomm','(mm)','radio_0'),
      T('mLabel_Edge_x','边距：','radio_0'),N('mSize_Edge_x',1,'',None,'radio_0'),
      T('Label_comment','备注：','radio_0'),N('comment',1,'',ANY,'radio_0'),T('Label_x','(mm)','radio_0'),
      O('mDirTypeType_0','单向',11,'radio_0'),O('mDirTypeType_1','双向',11,'radio_0'),
      T('Label_Type2','线盒类型：','radio_1'),L('type2',0,'','radio_1'),
      T('Label_Size2_cablebox','手孔宽*高：','radio_1'),N('size_x_cablebox',1,'',None,'radio_1'),N('size_y_cablebox',1,'',None,'radio_1'),
      T('Label_Size22_cablebox','顶宽：','radio_1'),N('size_x_top_cablebox',1,'',None,'radio_1'),
      T('Label_x_cablebox','深：','radio_1'),N('size_z_cablebox',1,'',None,'radio_1'),
      T('Label_x2_cablebox','出线长度：','radio_1'),N('mOutPutLineLength_top',1,'',None,'radio_1'),
      T('Label_comment2','盒内距离：','radio_1'),N('mOutPutLineInsideCableBoxDistance',1,'',None,'radio_1'),
      T('Label_Type22','管型：','radio_1'),L('mType2',2,'','radio_1'),
      T('Label_Type222','出线方向：','radio_1'),C('lindir_top','上','radio_1'),C('lindir_bottom','下','radio_1')])
P(1, [N('mName_GroutSleeve',6,'名称：',ANY),B('mDefault_full','全灌浆套筒'),B('mDefault_half','半灌浆套筒'),
      N('mHeightTotal',6,'总高：'),N('mHeightTop',6,'上段高：'),N('mOutSideRadius_top',6,'上外径：'),N('mOutSideRadius_bottom',6,'下外径：'),
      N('mRebarLenghtTop',6,'上锚固长：'),N('mRebarLengthBottom',6,'下锚固长：'),N('mGroutMargin_Top',6,'出浆口距：'),
      N('mGroutMargin_Bottom',6,'灌浆口距：'),N('mGroutRadius_Top',6,'出浆口径：'),N('mGroutRadius_Bottom',6,'灌浆口径：'),N('mInsideRadius',6,'内径：')])
P(2, [N('cableBox_Name',14,'名称：',ANY),N('cableBox_MaterialQuality',15,'材质：',ANY),N('cableBox_Width',16,'宽：',DEC),
      N('cableBox_Length',17,'长：',DEC),N('cableBox_Height',18,'高：',DEC),N('cableBox_LocknutCount',19,'锁母数量：',DEC),
      N('cableBox_LocknutDiameter',20,'锁母直径：',DEC),N('cableBox_LocknutCount2',21,'锁母数量2：',DEC),N('cableBox_LocknutDiameter2',22,'锁母直径2：',DEC)])
P(3, [N('WaterStop_Name',23,'名称：',ANY),N('WaterStop_MaterialQuality',24,'材质：',ANY),N('WaterStop_Diameter',25,'直径：',DEC),N('WaterStop_Height',26,'高：',DEC)])
P(4, [N('mName_WalkingRebar',2,'名称：',NAME),I('StaticImage',''),N('mWalkingRebar_height',2,'高：',None,'StaticImage'),
      N('mWalkingRebar_width',2,'宽：',None,'StaticImage'),N('mWalkingRebar_top',2,'上弦：',None,'StaticImage'),
      N('mWalkingRebar_side',2,'腹杆：',None,'StaticImage'),N('mWalkingRebar_bottom',2,'下弦：',None,'StaticImage')])
P(9, [N('SteelPipeWalkingName',3,'名称：',NAME),I('StaticImage',''),N('SteelPipeWalk_height',3,'高：',None,'StaticImage'),
      N('SteelPipeWalk_width',3,'宽：',None,'StaticImage'),N('SteelPipeWalk_top',3,'钢管：',None,'StaticImage'),N('SteelPipeWalk_side',3,'腹杆：',None,'StaticImage')])
P(5, [N('mName_RingRebar',4,'名称：',ANY),O('mRingPropertyType_0','吊环',5),O('mRingPropertyType_1','吊钩',5),O('mRingPropertyType_2','U形',5),O('mRingPropertyType_3','吊钉',5),
      I('mRingPropertyType_Img_0',''),I('mRingPropertyType_Img_1',''),I('mRingPropertyType_Img_2',''),I('mRingPropertyType_Img_3',''),
      T('LabelWeightLimt','承载力：'),
      N('mHeightTotal',4,'总高：',None,'mRingRBFrame'),T('mLableRingDiameterD1','D1：','mRingRBFrame'),N('mRingDiameterD1',4,'',None,'mRingRBFrame'),
      N('mWidthL1',4,'L1：',None,'mRingRBFrame'),T('mLableHeightH1','H1：','mRingRBFrame'),N('mHeightH1',4,'',None,'mRingRBFrame'),
      T('mLableHeightH3','H3：','mRingRBFrame'),N('mHeightH3',4,'',None,'mRingRBFrame'),T('mLableRebarRadius','直径：','mRingRBFrame'),N('mRebarRadius',4,'',None,'mRingRBFrame'),
      T('mLableRebarRadius2','附加直径：','mRingRBFrame'),N('mRebarRadius2',4,'',None,'mRingRBFrame'),T('mLableLengthL2','L2：','mRingRBFrame'),N('mLengthL2',4,'',None,'mRingRBFrame'),
      T('mLableLengthL3','L3：','mRingRBFrame'),N('mLengthL3',4,'',None,'mRingRBFrame'),T('mLableLengthL4','L4：','mRingRBFrame'),N('mLengthL4',4,'',None,'mRingRBFrame'),
      L('mDDType',5,'型号：','mDDFrame'),N('mHeightTotalH_DDdata',5,'总高：',None,'mDDFrame'),N('mRadius_top_DDdata',5,'头径：',None,'mDDFrame'),
      N('mRadius_main_DDdata',5,'杆径：',None,'mDDFrame'),N('mRadius_bottom_DDdata',5,'底径：',None,'mDDFrame'),
      N('mRadius_Concorethole_DDdata',5,'孔径：',None,'mDDFrame'),N('mMin_EdgeSapce',5,'边距：',None,'mDDFrame')])
P(8, [T('Label_Name','名称：','radio_0'),N('Name',1,'',ANY,'radio_0'),T('Label_Type','类型：','radio_0'),L('type',3,'','radio_0'),
      T('Label_Size','宽*高：','radio_0'),N('size_x',1,'',None,'radio_0'),N('size_y',1,'',None,'radio_0'),
      T('Label_comment','备注：','radio_0'),N('comment',1,'',ANY,'radio_0'),T('Label_Type2','方向：','radio_0'),L('mPullMouldEle',4,'','radio_0')])
P(6, [N('mColumnName',7,'名称：',NAME),O('mIsSectionShape_Cycle_0','矩形',6),O('mIsSectionShape_Cycle_1','圆形',6),
      C('mShowcoulorhoop','彩色箍筋'),C('mIsAutoVerticalPosition','纵筋均布'),C('mIsAutoSizeByPlane','尺寸按平面'),
      N('mSize_x',8,'B：',None,'mRecParmFram'),N('mSize_y',8,'H：',None,'mRecParmFram'),N('mRbCount_BSide',8,'B边中部筋：',None,'mRecParmFram'),
      N('mRbCount_HSide',8,'H边中部筋：',None,'mRecParmFram'),N('mRbCountEachPosition_BSide',8,'B边并筋：',None,'mRecParmFram'),
      N('mRbCountEachPosition_HSide',8,'H边并筋：',None,'mRecParmFram'),N('mRbCountEachPosition_Conner',8,'角部并筋：',None,'mRecParmFram'),
      N('mRbRadius_BSide',8,'B边直径：',None,'mRecParmFram'),N('mRbRadius_HSide',8,'H边直径：',None,'mRecParmFram'),N('mRbRadius_Conner',8,'角筋直径：',None,'mRecParmFram'),
      L('mRebar_Intensity_vertical',6,'纵筋强度：','mRecParmFram'),
      N('mSize_c',8,'直径：',None,'mCycleParmFram'),N('mRbCount_Cycle',8,'纵筋数：',None,'mCycleParmFram'),N('mRbCountEachPosition_Cycle',8,'并筋：',None,'mCycleParmFram'),
      N('mRbRadius_Conner2',8,'纵筋直径：',None,'mCycleParmFram'),C('mRotateCycleStartRb','起始筋旋转','mCycleParmFram'),L('mRebar_Intensity_vertical',6,'纵筋强度：','mCycleParmFram'),
      N('mHoopRaduis',8,'箍筋直径：',None,'hoopframe'),N('mHoopSpace1',8,'加密间距：',None,'hoopframe'),N('mHoopSpace2',8,'非加密间距：',None,'hoopframe'),
      L('mRebar_Intensity_hoop',6,'箍筋强度：','hoopframe'),O('mAddHoopType_0','框选即生成',7,'hoopframe'),O('mAddHoopType_1','选筋后生成',7,'hoopframe'),
      B('mAddHoop','框选添加箍筋','hoopframe'),B('mClearHoop','清除箍筋','hoopframe'),
      B('mImportDwg','导入CAD详图'),B('mAsignArea','指定详图范围'),B('mAsignVertical','指定纵筋图层'),B('mAsignHoop','指定箍筋图层'),
      B('mAsignColumnCon','指定柱外形图层'),B('mSearchColumn2d','搜索柱详图'),B('mSearchColumn2dSize','匹配柱尺寸')])
bt=[]
for side,grp,cap in (('Top',10,'上部'),('Bottom',11,'下部')):
    bt += [N('mRebarCount_%s'%side,grp,cap+'第一排根数：'),N('mRebarRadius_%s'%side,grp,cap+'第一排直径：'),
           N('mRebarCount_%s2'%side,grp,cap+'第一排根数2：'),N('mRebarRadius_%s2'%side,grp,cap+'第一排直径2：'),
           N('mRebarCount2_%s'%side,grp,cap+'第二排根数：'),N('mRebarRadius2_%s'%side,grp,cap+'第二排直径：'),
           N('mRebarCount2_%s2'%side,grp,cap+'第二排根数2：'),N('mRebarRadius2_%s2'%side,grp,cap+'第二排直径2：'),
           N('mRebarCount_%s_UnExtended'%side,grp,cap+'第一排不伸入：'),N('mRebarCount2_%s_UnExtended'%side,grp,cap+'第二排不伸入：'),
           L('mRebarIntensity_%s'%side,6,cap+'钢筋强度：')]
P(7, [N('mBeamName',8,'名称：',NAME),N('mWidth',9,'宽：'),N('mHeight',9,'高：'),N('mOffset_y',9,'偏移：','[0-9-]*'),
      N('mHeightOnsite_0',9,'现浇高1：'),N('mHeightOnsite_1',9,'现浇高2：')] + bt +
     [O('mIsTwistMatchTwist_0','构造筋',12),O('mIsTwistMatchTwist_1','抗扭筋',12),N('mRebarCount_Twist',12,'腰筋根数：'),N('mRebarRadius_Twist',12,'腰筋直径：'),
      L('mRebarIntensity_Twist',6,'腰筋强度：'),N('mRebarRadius_Hoop',13,'箍筋直径：'),N('mRebarCount_HoopLimb',13,'箍筋肢数：'),
      N('mRebarSpaceDensty_Hoop',13,'加密间距：'),N('mRebarSpace_Hoop',13,'非加密间距：'),L('mRebarIntensity_Hoop',6,'箍筋强度：'),
      B('mFillUnSearchedVal','未定义强度设为HRB400'),B('mFindBeam','定位到梁'),B('mZomeToPreviewBeam','上一个'),B('mZomeToNextBeam','下一个')])

TYPE={'N':'centre/Editbox','L':'centre/Combobox','O':'centre/RadioButton','C':'centre/Checkbox','B':'centre/ButtonText','T':'centre/Label','I':'centre/StaticImage'}
out=[]
def w(s): out.append(s)
def area(x,y,wd,h): return '{{0,%d},{0,%d},{0,%d},{0,%d}}'%(x,y,x+wd,y+h)
W=330
w('<?xml version="1.0" encoding="UTF-8"?>')
w('<GUILayout version="4">')
w('  <Window type="DefaultWindow">')
w('    <Property name="Area" value="{{0,0},{0,0},{1,0},{1,0}}"/>')
w('    <Window type="DefaultWindow" name="CustomBuildInManager">')
w('      <Property name="Area" value="{{0,0},{0,0},{0,1250},{0,720}}"/>')
w('      <Window type="centre/StaticImage" name="background"><Property name="Area" value="{{0,0},{0,0},{1,0},{1,0}}"/><Property name="MousePassThroughEnabled" value="true"/></Window>')
names=['墙预埋','套筒','线盒','止水节','桁架筋','吊环','柱详图','梁平法','梁预埋','钢管桁架']
for k in range(10):
    x=4+(k%5)*130; y=4+(k//5)*26
    w('      <Window type="centre/RadioButton" name="mSettingType_%d"><Property name="Area" value="%s"/><Property name="Text" value="%s"/><Property name="GroupID" value="1"/></Window>'%(k,area(x,y,126,24),names[k]))
w('      <Window type="DefaultWindow" name="listFrame"><Property name="Area" value="{{0,4},{0,60},{0,240},{1,-36}}"/></Window>')
w('      <Window type="DefaultWindow" name="propertyFrame"><Property name="Area" value="{{0,244},{0,60},{1,-4},{1,-36}}"/></Window>')
for i,(n,t) in enumerate((('add','新增'),('delete','清除未使用'),('mApplyAllChanges','应用修改'),('mDelFromModel','从模型删除'))):
    w('      <Window type="centre/ButtonText" name="%s"><Property name="Area" value="%s"/><Property name="Text" value="%s"/></Window>'%(n,'{{0,%d},{1,-32},{0,%d},{1,-4}}'%(4+i*120,120+i*120),t))
w('    </Window>')
cpp=[]
for k in sorted(pages):
    rows=pages[k]
    w('    <Window type="DefaultWindow" name="settingFrame_%d">'%k)
    w('      <Property name="Area" value="{{0,1},{0,1},{1,-1},{1,-1}}"/>')
    # group by frame in order of first appearance
    frames=[]
    for r in rows:
        if r[6] not in frames: frames.append(r[6])
    y0=4
    frame_y={}
    # main (None) rows first laid out in flow; frames as blocks
    # Pages longer than LIMIT continue in a second column (top-level rows and whole frames).
    LIMIT=612
    col=[0]
    def emit(rs, indent, ystart, wrap=False):
        y=ystart
        for (n,kind,v,g,items,lab,fr) in rs:
            if kind=='I' and n.startswith('mRingPropertyType_Img'):
                w(indent+'<Window type="%s" name="%s"><Property name="Area" value="%s"/></Window>'%(TYPE[kind],n,area(260,30,110,110)))
                continue
            if wrap and kind!='T' and y+24>LIMIT:
                y=4; col[0]+=1
            ox=col[0]*W if wrap else 0
            if lab and kind in 'NL':
                w(indent+'<Window type="centre/Label" name="%s__label"><Property name="Area" value="%s"/><Property name="Text" value="%s"/><Property name="HorzFormatting" value="LeftAligned"/></Window>'%(n,area(ox+4,y,130,22),html.escape(lab)))
                xx=136; ww=W-140
            elif kind in 'OCB':
                xx=4; ww=W-8
            if kind=='T':
                xx=4; ww=150
            else:
                xx=136 if kind in 'NL' else 4; ww=W-140 if kind in 'NL' else W-8
            extra=''
            if kind in 'OCB' or kind=='T': extra+='<Property name="Text" value="%s"/>'%html.escape(lab)
            if kind=='O': extra+='<Property name="GroupID" value="%d"/>'%(100+g)
            h=22
            if kind=='L': h=200
            if kind=='I' and n=='StaticImage':
                continue
            if kind=='T':
                # labels sit in the left column; the following box takes the right one
                w(indent+'<Window type="%s" name="%s"><Property name="Area" value="%s"/>%s<Property name="HorzFormatting" value="LeftAligned"/></Window>'%(TYPE[kind],n,area(ox+xx,y,ww,22),extra))
                continue
            w(indent+'<Window type="%s" name="%s"><Property name="Area" value="%s"/>%s</Window>'%(TYPE[kind],n,area(ox+xx,y,ww,h),extra))
            y+=24
        return y
    y=4
    for fr in frames:
        rs=[r for r in rows if r[6]==fr]
        if fr is None:
            y=emit(rs,'      ',y,True)
        else:
            h=sum(24 for r in rs if r[1]!='T' and not r[0].startswith('mRingPropertyType_Img'))+8
            fy = frame_y.get(fr, y)
            if fr not in ('mDDFrame','mCycleParmFram') and fy+h>LIMIT:
                col[0]+=1; fy=4
            fx=col[0]*W
            if fr=='mDDFrame': fy,fx=frame_y['mRingRBFrame']
            if fr=='mCycleParmFram': fy,fx=frame_y['mRecParmFram']
            frame_y[fr]=(fy,fx)
            typ='centre/StaticImage' if fr=='StaticImage' else 'DefaultWindow'
            w('      <Window type="%s" name="%s"><Property name="Area" value="%s"/>'%(typ,fr,area(fx,fy,W,h)))
            emit(rs,'        ',4)
            w('      </Window>')
            if fr not in ('mDDFrame','mCycleParmFram'):
                y=fy+h+4
            else:
                y=max(y,fy+h+4)
    w('    </Window>')
    for (n,kind,v,g,items,lab,fr) in rows:
        if kind=='T' or kind=='I': continue
        cpp.append('    {%d, %s, "%s", CustomWidgetKind::%s, %s, %d, %d},'%(k, '"%s"'%fr if fr else 'nullptr', n,
            {'N':'Number','L':'List','O':'Option','C':'Check','B':'Button'}[kind], '"%s"'%v.replace('\\','\\\\') if v else 'nullptr', g if kind=='N' else -1, items))
w('  </Window>')
w('</GUILayout>')
open(__import__('os').path.join(__import__('os').path.dirname(__file__), '..', 'resource', 'CEGUIdatafiles', 'layouts', 'CustomBuilInManager.layout'),'w').write('\n'.join(out)+'\n')
import sys
if len(sys.argv) > 1:
    open(sys.argv[1], 'w').write('\n'.join(cpp) + '\n')
