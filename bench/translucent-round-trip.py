#!/usr/bin/env python3
# How close a new translucent picture comes back from a DefineBitsLossless2
# tag, which stores colours premultiplied by alpha: a 160 x 120 picture of
# random colours with two translucent shapes (every alpha value) goes in with
# `replace --true-colour` and comes out with `export`; prints how many values
# differ and the largest channel error, by range of alpha. Run from the
# repository's folder after a build; works in the current folder.
import os, struct, zlib, random, subprocess, sys
root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
Q = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, 'build/cli/quorvin-cli')
D = os.path.join(root, 'tests/data')
W,H=160,120
random.seed(7)
px=[]
for y in range(H):
    for x in range(W):
        r,g,b=random.randrange(256),random.randrange(256),random.randrange(256)
        # two translucent shapes over an opaque ground, every alpha value present
        if (x-50)**2+(y-60)**2<40**2: a=(x*7+y*3)%254+1
        elif 100<x<150 and 20<y<100: a=(x+y)%256
        else: a=255
        px.append((r,g,b,a))
def chunk(k,d): return struct.pack('>I',len(d))+k+d+struct.pack('>I',zlib.crc32(k+d)&0xffffffff)
raw=b''.join(b'\0'+bytes(c for p in px[y*W:(y+1)*W] for c in p) for y in range(H))
open('new.png','wb').write(b'\x89PNG\r\n\x1a\n'+chunk(b'IHDR',struct.pack('>IIBBBBB',W,H,8,6,0,0,0))+chunk(b'IDAT',zlib.compress(raw))+chunk(b'IEND',b''))
subprocess.run([Q,'replace',D+'/haxe-pictures.swf','@1','new.png','--true-colour','-o','new.swf'],check=True)
subprocess.run([Q,'export','new.swf','@1','back.png'],check=True)
data=open('back.png','rb').read(); i=8; idat=b''; 
while i<len(data):
    n,=struct.unpack('>I',data[i:i+4]); k=data[i+4:i+8]
    if k==b'IHDR': w,h,depth,ct=struct.unpack('>IIBB',data[i+8:i+18])
    if k==b'IDAT': idat+=data[i+8:i+8+n]
    i+=12+n
assert (w,h,depth,ct)==(W,H,8,6),(w,h,depth,ct)
raw=zlib.decompress(idat); bpp=4; stride=W*4; prev=bytearray(stride); out=[]
for y in range(H):
    f=raw[y*(stride+1)]; line=bytearray(raw[y*(stride+1)+1:(y+1)*(stride+1)])
    for x in range(stride):
        a=line[x-bpp] if x>=bpp else 0; b=prev[x]; c=prev[x-bpp] if x>=bpp else 0
        if f==1: line[x]=(line[x]+a)&255
        elif f==2: line[x]=(line[x]+b)&255
        elif f==3: line[x]=(line[x]+(a+b)//2)&255
        elif f==4:
            p=a+b-c; pa,pb,pc=abs(p-a),abs(p-b),abs(p-c)
            line[x]=(line[x]+(a if pa<=pb and pa<=pc else b if pb<=pc else c))&255
    out+= [tuple(line[x*4:x*4+4]) for x in range(W)]; prev=line
alpha_diff=sum(1 for p,q in zip(px,out) if p[3]!=q[3])
opaque=max((max(abs(p[j]-q[j]) for j in range(3)) for p,q in zip(px,out) if p[3]==255),default=0)
trans=[(max(abs(p[j]-q[j]) for j in range(3)),p[3]) for p,q in zip(px,out) if 0<p[3]<255]
print('alpha differ',alpha_diff,'opaque max err',opaque,'translucent pixels',len(trans),'differ',sum(1 for e,a in trans if e),'max err',max(e for e,a in trans))
for lo,hi in ((1,15),(16,63),(64,127),(128,254)):
    print(' alpha %d-%d max err %d'%(lo,hi,max(e for e,a in trans if lo<=a<=hi)))
